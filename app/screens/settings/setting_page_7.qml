import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property SettingPage7Screen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("setting_menu_list_7_title")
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

                SettingState {
                    Layout.fillWidth: true
                    screen: root.screen
                }

                Repeater {
                    model: root.screen.rows

                    Rectangle {
                        id: row
                        required property ContactRow modelData
                        Layout.fillWidth: true
                        implicitHeight: Math.max(Theme.touch + Theme.grid, labels.implicitHeight + 2 * Theme.grid)
                        color: Theme.surface

                        Column {
                            id: labels
                            anchors.left: parent.left
                            anchors.leftMargin: Theme.margin
                            anchors.right: toggle.left
                            anchors.rightMargin: Theme.grid
                            anchors.verticalCenter: parent.verticalCenter

                            VText {
                                width: parent.width
                                text: row.modelData.text
                                color: Theme.text
                                font.pixelSize: Theme.bodySize
                                wrapMode: Text.Wrap
                            }
                            VText {
                                text: "(NC/NO)"
                                color: Theme.textDim
                                font.pixelSize: Theme.captionSize
                            }
                        }

                        VSwitch {
                            id: toggle
                            objectName: row.modelData.id
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.margin
                            anchors.verticalCenter: parent.verticalCenter
                            control: row.modelData.toggle
                            label: row.modelData.text
                            // Read-only access: the switch is shielded; a touch on it says why.
                            shielded: row.modelData.shielded
                            onShieldTouched: row.modelData.shieldTouched()
                            unknown: row.modelData.unknown
                            pending: row.modelData.pending
                            stateText: row.modelData.stateText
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

                Item {
                    Layout.fillHeight: true
                }
            }
        }
    }
}
