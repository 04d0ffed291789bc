import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property DevicePage7Screen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: "App " + root.screen.t("setting_menu_list_9_title")
            backVisible: true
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

                Repeater {
                    model: root.screen.rows

                    LanguageRow {
                        Layout.fillWidth: true
                    }
                }

                Item {
                    Layout.fillHeight: true
                }
            }
        }
    }
}
