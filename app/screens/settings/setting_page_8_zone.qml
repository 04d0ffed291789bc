import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property ZoneActionPage screen

    color: Theme.background

    // One of a row's touchable boxes: a tap only while the finger has barely moved.
    component TouchBox: VTouchable {
        id: touchBox

        property string text
        property bool marked: false
        // The drive door reads a marked box as checked.
        readonly property bool checked: touchBox.marked
        property bool dim: false
        signal pressed
        signal released
        signal moved
        signal canceled

        height: Theme.touch - Theme.grid
        radius: Theme.radius / 2
        color: touchBox.marked ? Theme.accent : touchBox.dim ? Theme.switchOff : Theme.knob
        border.color: Theme.outline
        name: touchBox.text
        Accessible.checked: touchBox.marked
        onActivated: {
            touchBox.pressed();
            touchBox.released();
        }

        Text {
            anchors.fill: parent
            anchors.leftMargin: Theme.grid / 2
            anchors.rightMargin: Theme.grid / 2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: touchBox.text
            textFormat: Text.PlainText
            color: touchBox.marked ? Theme.accentText : touchBox.dim ? Theme.text : Theme.accent
            font.pixelSize: Theme.captionSize
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.captionSize / 2
        }

        MouseArea {
            anchors.fill: parent
            onPressed: touchBox.pressed()
            onPositionChanged: touchBox.moved()
            onReleased: touchBox.released()
            onCanceled: touchBox.canceled()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("setting_menu_list_8_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.familyCountdown
            onBack: root.screen.back()
        }

        ZoneHeader {
            Layout.fillWidth: true
            screen: root.screen
        }

        ZoneRows {
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: root.screen.rows

            delegate: Rectangle {
                id: slotRow
                required property int index
                required property string label
                required property bool actions
                required property bool nick
                required property int box
                required property bool partial
                required property ZoneActionPage page
                readonly property int row: slotRow.index + 1
                readonly property real boxWidth: (slotRow.width - 2 * Theme.margin - Theme.touch * 2 - 5 * Theme.grid) / 4

                width: slotRow.ListView.view ? slotRow.ListView.view.width : 0
                // A row without action controls needs only its label line.
                height: slotRow.actions ? 2 * Theme.touch + Theme.grid : Theme.touch + Theme.grid
                color: Theme.surface

                Text {
                    id: slotLabel
                    objectName: "slot" + slotRow.row
                    // Shrunk as a whole to fit: one layout, then a scale.
                    readonly property real room: slotRow.width - 2 * Theme.margin - Theme.touch - Theme.grid
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.margin
                    anchors.top: parent.top
                    height: Theme.touch
                    scale: slotLabel.implicitWidth > slotLabel.room ? slotLabel.room / slotLabel.implicitWidth : 1
                    transformOrigin: Item.Left
                    verticalAlignment: Text.AlignVCenter
                    text: slotRow.label
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                }

                Row {
                    visible: slotRow.actions
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.margin
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Theme.grid
                    spacing: Theme.grid

                    TouchBox {
                        objectName: "off" + slotRow.row
                        width: slotRow.boxWidth
                        text: slotRow.page.t("setting_menu_list_8_off")
                        marked: slotRow.box === 0
                        onPressed: slotRow.page.pressAction(slotRow.row, 1)
                        onReleased: slotRow.page.release()
                        onMoved: slotRow.page.moved()
                        onCanceled: slotRow.page.cancelTouch()
                    }
                    TouchBox {
                        objectName: "delay" + slotRow.row
                        width: slotRow.boxWidth
                        text: slotRow.page.t("setting_menu_list_8_delay")
                        marked: slotRow.box === 1
                        onPressed: slotRow.page.pressAction(slotRow.row, 2)
                        onReleased: slotRow.page.release()
                        onMoved: slotRow.page.moved()
                        onCanceled: slotRow.page.cancelTouch()
                    }
                    TouchBox {
                        objectName: "instant" + slotRow.row
                        width: slotRow.boxWidth
                        text: slotRow.page.t("setting_menu_list_8_instant")
                        marked: slotRow.box === 2
                        onPressed: slotRow.page.pressAction(slotRow.row, 3)
                        onReleased: slotRow.page.release()
                        onMoved: slotRow.page.moved()
                        onCanceled: slotRow.page.cancelTouch()
                    }
                    Image {
                        width: Theme.touch - Theme.grid
                        height: width
                        sourceSize.width: width
                        sourceSize.height: height
                        source: slotRow.partial ? "qrc:/Vigil/pic/zone_state_partial.svg" : "qrc:/Vigil/pic/zone_state_on.svg"
                    }
                    TouchBox {
                        objectName: "onPartial" + slotRow.row
                        width: slotRow.boxWidth
                        dim: slotRow.partial
                        text: slotRow.page.t(slotRow.partial ? "setting_menu_list_8_partial" : "setting_menu_list_8_on")
                        onPressed: slotRow.page.pressOnPartial(slotRow.row)
                        onReleased: slotRow.page.release()
                        onMoved: slotRow.page.moved()
                        onCanceled: slotRow.page.cancelTouch()
                    }
                }

                VTouchable {
                    objectName: "nick" + slotRow.row
                    visible: slotRow.nick
                    name: slotRow.page.t("a11y_nickname").arg(slotRow.label)
                    onActivated: slotRow.page.openNick(slotRow.row)
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.grid
                    anchors.top: parent.top
                    width: Theme.touch
                    height: Theme.touch

                    Image {
                        anchors.centerIn: parent
                        source: "qrc:/Vigil/pic/icon_phone.svg"
                        sourceSize.width: Theme.touch / 2
                        sourceSize.height: Theme.touch / 2
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: slotRow.page.openNick(slotRow.row)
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

    // The nickname dialog; its panel (and the field in it) is made only while it is open, and
    // each opening starts from the slot's current name.
    Item {
        id: nickDialog
        anchors.fill: parent
        visible: root.screen.nickOpen

        Keys.onEscapePressed: root.screen.nickCancel()

        ModalFocus {
            id: nickTrap
            name: root.screen.nickLabel
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.scrim
            opacity: Theme.scrimOpacity

            MouseArea {
                anchors.fill: parent
                Accessible.ignored: true
                onClicked: root.screen.nickCancel()
            }
        }

        Loader {
            id: nickPanel
            anchors.centerIn: parent
            width: Math.min(nickDialog.width - 2 * Theme.margin, Theme.formWidth)
            active: nickTrap.holding
            Component.onCompleted: nickPanel.setSource(Qt.resolvedUrl("ZoneNickPanel.qml"), {
                "screen": root.screen
            })
        }
    }
}
