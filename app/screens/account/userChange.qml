import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property UserChangeScreen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("_account")
            backVisible: true
            backName: root.screen.t("a11y_back")
            onBack: root.screen.back()
        }

        ListView {
            objectName: "list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.screen.rows

            delegate: VTouchable {
                id: row
                required property RowItem modelData
                objectName: "row" + modelData.id
                width: ListView.view.width
                implicitHeight: Math.max(Theme.touch + Theme.grid * 2, mail.contentHeight + Theme.grid * 4)
                color: press.pressed ? Theme.surfaceRaised : Theme.surface
                name: row.modelData.text
                onActivated: row.modelData.activate()

                MouseArea {
                    id: press
                    anchors.fill: parent
                    onClicked: row.modelData.activate()
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.margin
                    anchors.rightMargin: Theme.margin
                    spacing: Theme.grid

                    VText {
                        id: mail
                        Layout.fillWidth: true
                        text: row.modelData.text
                        color: Theme.text
                        font.pixelSize: Theme.bodySize
                        // Addresses have no spaces: break anywhere rather than leave the number alone.
                        wrapMode: Text.WrapAnywhere
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }

                    VButton {
                        objectName: "remove" + row.modelData.id
                        Layout.maximumWidth: row.width / 3
                        visible: row.modelData.removable
                        primary: false
                        text: row.modelData.detail
                        onClicked: row.modelData.remove()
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
