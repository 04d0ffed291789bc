import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property DeviceMenuScreen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("device_menu_title")
            backVisible: root.screen.bound
            backName: root.screen.t("a11y_back")
            onBack: root.screen.back()
        }

        // Scrolls where the window is too low for it (a small phone, a phone on its side).
        VScroller {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: page.height

            ColumnLayout {
                id: page
                width: scroller.width
                height: Math.max(implicitHeight, scroller.height)
                spacing: 0

                Item {
                    Layout.preferredHeight: Theme.grid * 2
                }

                // A word of success from the screen before (binding, leaving, a new password).
                Text {
                    objectName: "note"
                    Layout.fillWidth: true
                    Layout.margins: Theme.margin
                    Layout.topMargin: 0
                    visible: root.screen.note !== ""
                    horizontalAlignment: Text.AlignHCenter
                    text: root.screen.note
                    textFormat: Text.PlainText
                    color: Theme.disarmed
                    font.pixelSize: Theme.bodySize
                    font.bold: true
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }

                Repeater {
                    model: root.screen.rows

                    VRow {
                        required property RowItem modelData
                        objectName: modelData.id
                        Layout.fillWidth: true
                        text: modelData.text
                        arrow: modelData.touchable
                        touchable: modelData.touchable
                        onActivated: modelData.activate()
                    }
                }

                Item {
                    Layout.fillHeight: true
                }

                VButton {
                    objectName: "signOut"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.margin
                    Layout.rightMargin: Theme.margin
                    Layout.bottomMargin: root.screen.bound ? 0 : Theme.grid * 4
                    primary: false
                    text: root.screen.t("signOut")
                    onClicked: root.screen.signOut()
                }

                VButton {
                    objectName: "unbind"
                    Layout.fillWidth: true
                    Layout.margins: Theme.margin
                    Layout.bottomMargin: Theme.grid * 4
                    visible: root.screen.bound
                    enabled: root.screen.bound
                    primary: false
                    text: root.screen.t("device_menu_unbindDevice")
                    onClicked: root.screen.unbind()
                }
            }
        }
    }
}
