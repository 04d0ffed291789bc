import QtQuick
import QtQuick.Layouts
import Vigil

// The panel's voice messages: four to choose from, what the panel is doing, and the buttons.
Rectangle {
    id: root

    required property VoiceScreen screen

    color: Theme.background

    component MessageRow: VRow {
        Layout.fillWidth: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("setting_menu_list_5_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.countdown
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

                MessageRow {
                    objectName: "message1"
                    text: root.screen.t("setting_menu_list_5_list_1")
                    ticked: root.screen.selected === 1
                    onActivated: root.screen.select(1)
                }
                MessageRow {
                    objectName: "message2"
                    text: root.screen.t("setting_menu_list_5_list_2")
                    ticked: root.screen.selected === 2
                    onActivated: root.screen.select(2)
                }
                MessageRow {
                    objectName: "message3"
                    text: root.screen.t("setting_menu_list_5_list_3")
                    ticked: root.screen.selected === 3
                    onActivated: root.screen.select(3)
                }
                MessageRow {
                    objectName: "message4"
                    text: root.screen.t("setting_menu_list_5_list_4")
                    ticked: root.screen.selected === 4
                    onActivated: root.screen.select(4)
                }

                // What the panel is doing, and the seconds left.
                Rectangle {
                    Layout.fillWidth: true
                    Layout.margins: Theme.margin
                    implicitHeight: box.implicitHeight + 2 * Theme.margin
                    color: Theme.surface
                    radius: Theme.radius
                    border.color: Theme.outline
                    border.width: 1

                    Column {
                        id: box
                        anchors.centerIn: parent
                        width: parent.width - 2 * Theme.margin
                        spacing: Theme.grid

                        VText {
                            objectName: "box1"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.screen.box1
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: Theme.bodySize
                            wrapMode: Text.Wrap
                        }
                        VText {
                            objectName: "box2"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: root.screen.box2
                            textFormat: Text.PlainText
                            // The light accent: the fill accent is below 4.5:1 on a surface.
                            color: Theme.link
                            font.pixelSize: Theme.heroSize
                            font.bold: true
                        }
                    }
                }

                GridLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.margin
                    Layout.rightMargin: Theme.margin
                    columns: 3
                    columnSpacing: Theme.grid

                    VButton {
                        objectName: "play"
                        Layout.fillWidth: true
                        visible: !root.screen.busy
                        text: root.screen.t("setting_menu_list_5_play")
                        onClicked: root.screen.play()
                    }
                    VButton {
                        objectName: "record"
                        Layout.fillWidth: true
                        visible: !root.screen.busy
                        text: root.screen.t("setting_menu_list_5_record")
                        onClicked: root.screen.record()
                    }
                    VButton {
                        objectName: "delete"
                        Layout.fillWidth: true
                        visible: !root.screen.busy
                        primary: false
                        text: root.screen.t("setting_menu_list_5_delete")
                        onClicked: root.screen.deleteMessage()
                    }
                    // Stop stands in the record button's place.
                    Item {
                        Layout.fillWidth: true
                        visible: root.screen.busy
                        implicitHeight: Theme.touch
                    }
                    VButton {
                        objectName: "stop"
                        Layout.fillWidth: true
                        visible: root.screen.busy
                        text: root.screen.t("setting_menu_list_5_stop")
                        onClicked: root.screen.stop()
                    }
                    Item {
                        Layout.fillWidth: true
                        visible: root.screen.busy
                        implicitHeight: Theme.touch
                    }
                }

                Item {
                    Layout.fillHeight: true
                }
            }
        }
    }
}
