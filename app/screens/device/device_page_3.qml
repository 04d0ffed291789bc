import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property DevicePage3Screen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("device_menu_list_3_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            onBack: root.screen.back()
        }

        Text {
            objectName: "waiting"
            Layout.fillWidth: true
            Layout.topMargin: Theme.grid
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            visible: root.screen.waiting
            horizontalAlignment: Text.AlignHCenter
            text: root.screen.t("waiting")
            textFormat: Text.PlainText
            color: Theme.textDim
            font.pixelSize: Theme.bodySize
            elide: Text.ElideRight
        }

        ListView {
            id: list
            objectName: "members"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: Theme.grid * 2
            clip: true
            model: root.screen.rows
            // No removal while the list is fetched or a removal is out.
            enabled: !root.screen.waiting
            // A drag of the list is no removal.
            onMovementStarted: root.screen.listDragged()

            delegate: Rectangle {
                id: row

                required property MemberRow modelData
                // What the row says, for the automation door.
                readonly property string text: modelData.text

                objectName: modelData.id
                width: ListView.view.width
                implicitHeight: Math.max(Theme.touch + Theme.grid * 2,
                                         label.implicitHeight + 2 * Theme.grid)
                color: modelData.marked ? Theme.surfaceRaised : Theme.surface

                StillPicture {
                    id: icon
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.margin
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.touch - Theme.grid
                    height: width
                    source: row.modelData.slot === 1 ? "qrc:/Vigil/pic/Group_1.png"
                                                     : "qrc:/Vigil/pic/Group_2.png"
                }

                VText {
                    id: label
                    anchors.left: icon.right
                    anchors.leftMargin: Theme.grid * 2
                    anchors.right: cross.left
                    anchors.rightMargin: Theme.grid
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.text
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                    elide: Text.ElideRight
                }

                VTouchable {
                    id: cross
                    objectName: "remove" + row.modelData.slot
                    name: row.modelData.detail
                    onActivated: {
                        row.modelData.pressRemove();
                        row.modelData.releaseRemove();
                    }
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.grid
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.modelData.removable ? Theme.touch : 0
                    height: Theme.touch
                    visible: row.modelData.removable
                    opacity: cross.enabled ? 1 : 0.4

                    StillPicture {
                        anchors.centerIn: parent
                        width: Theme.touch / 2
                        height: width
                        source: "qrc:/Vigil/pic/icon_remove.png"
                    }

                    MouseArea {
                        anchors.fill: parent
                        onPressed: row.modelData.pressRemove()
                        onReleased: row.modelData.releaseRemove()
                        onCanceled: row.modelData.cancelRemove()
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.margin
                    anchors.right: parent.right
                    height: 1
                    color: Theme.outline
                }
            }
        }
    }
}
