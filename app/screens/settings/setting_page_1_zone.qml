import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property ZoneTypePage screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("setting_menu_list_1_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.familyCountdown
            onBack: root.screen.back()
        }

        ZoneHeader {
            Layout.fillWidth: true
            screen: root.screen
            removable: true
            onRemoveZone: root.screen.removeZone()
        }

        ZoneRows {
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: root.screen.rows

            delegate: Rectangle {
                id: slotRow
                required property int index
                required property string label
                required property bool mark
                required property bool plus
                required property bool crossed
                required property bool learning
                // Not read from this panel yet: the label says so, dimmed.
                required property bool unread
                required property ZoneTypePage page

                width: slotRow.ListView.view ? slotRow.ListView.view.width : 0
                height: Theme.touch + Theme.grid
                color: slotRow.learning ? Theme.home : Theme.surface

                VText {
                    id: slotLabel
                    objectName: "slot" + (slotRow.index + 1)
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.margin
                    anchors.verticalCenter: parent.verticalCenter
                    // Shrunk as a whole to fit: one layout, then a scale.
                    readonly property real room: slotRow.width - 2 * Theme.margin - Theme.touch - Theme.grid
                    scale: slotLabel.implicitWidth > slotLabel.room ? slotLabel.room / slotLabel.implicitWidth : 1
                    transformOrigin: Item.Left
                    text: slotRow.label
                    textFormat: Text.PlainText
                    // Dark on the orange learning bar, where light text would not stand out.
                    color: slotRow.learning ? Theme.background : slotRow.unread ? Theme.textDim : Theme.text
                    font.pixelSize: Theme.bodySize
                }

                VTouchable {
                    // The drive door reads the learning row's cross as checked.
                    readonly property bool checked: slotRow.crossed
                    objectName: "icon" + (slotRow.index + 1)
                    // No picture (another row is learning): nothing to press.
                    activeFocusOnTab: slotRow.mark || slotRow.plus
                    Accessible.ignored: !slotRow.mark && !slotRow.plus
                    name: slotRow.crossed ? slotRow.page.t("a11y_stop_learning")
                                          : slotRow.mark ? slotRow.page.t("a11y_remove").arg(slotRow.label)
                                                         : slotRow.page.t("a11y_add").arg(slotRow.label)
                    onActivated: {
                        slotRow.page.pressRow(slotRow.index + 1);
                        slotRow.page.release();
                    }
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.grid
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.touch
                    height: Theme.touch

                    StillPicture {
                        anchors.centerIn: parent
                        visible: slotRow.mark
                        source: "qrc:/Vigil/pic/zone_taken.png"
                        width: Theme.touch / 2
                        height: Theme.touch / 2
                    }

                    StillPicture {
                        anchors.centerIn: parent
                        visible: slotRow.plus
                        rotation: slotRow.crossed ? 45 : 0
                        source: "qrc:/Vigil/pic/icon_plus.png"
                        width: Theme.touch / 2
                        height: Theme.touch / 2
                    }

                    MouseArea {
                        anchors.fill: parent
                        onPressed: slotRow.page.pressRow(slotRow.index + 1)
                        onPositionChanged: slotRow.page.moved()
                        onReleased: slotRow.page.release()
                        onCanceled: slotRow.page.cancelTouch()
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.outline
                }
            }
        }
    }

    ZoneConfirm {
        anchors.fill: parent
        screen: root.screen
    }
}
