import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property MainMenuScreen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("mainMenu_title")
        }

        // What lies between the title and the tabs scrolls where the window is too low for it
        // (a small phone, a phone on its side); on a wide window it keeps a phone's width.
        VScroller {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: content.implicitHeight + Theme.margin

            ColumnLayout {
                id: content
                x: (scroller.width - width) / 2
                width: Math.min(scroller.width, 2 * Theme.formWidth)
                spacing: 0

                StatusBlock {
                    Layout.fillWidth: true
                    Layout.margins: Theme.margin
                    Layout.bottomMargin: 0
                    state: root.screen.shownState
                    text: root.screen.statusText
                    alarm: root.screen.statusRed
                    confirmed: root.screen.stateConfirmed
                }

                // When the panel last answered; the state above is marked when it may be stale.
                VText {
                    objectName: "lastHeard"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.margin
                    Layout.rightMargin: Theme.margin
                    Layout.topMargin: Theme.grid
                    text: root.screen.lastHeard.text
                    color: root.screen.lastHeard.unconfirmed ? Theme.home : Theme.textDim
                    font.pixelSize: Theme.captionSize
                    font.bold: root.screen.lastHeard.unconfirmed
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }

                GridLayout {
                    Layout.fillWidth: true
                    Layout.margins: Theme.margin
                    Layout.bottomMargin: 0
                    // Side by side where the window is wide enough for four tiles.
                    columns: content.width >= 4 * Theme.touch * 3 ? 4 : 2
                    rowSpacing: Theme.grid
                    columnSpacing: Theme.grid

                    StateControl {
                        objectName: "arm"
                        label: root.screen.t("mainMenu_status_1")
                        icon: "qrc:/Vigil/pic/state_arm.png"
                        tone: Theme.armed
                        lit: root.screen.highlight === "arm"
                        faded: root.screen.highlightFaded
                        fadeMs: root.screen.blinkMs / 2
                        onPressed: root.screen.arm()
                    }
                    StateControl {
                        objectName: "home"
                        label: root.screen.t("mainMenu_status_2")
                        icon: "qrc:/Vigil/pic/state_home.png"
                        tone: Theme.home
                        lit: root.screen.highlight === "home"
                        faded: root.screen.highlightFaded
                        fadeMs: root.screen.blinkMs / 2
                        onPressed: root.screen.home()
                    }
                    StateControl {
                        objectName: "disarm"
                        label: root.screen.t("mainMenu_status_4")
                        icon: "qrc:/Vigil/pic/state_disarm.png"
                        tone: Theme.disarmed
                        lit: root.screen.highlight === "disarm"
                        faded: root.screen.highlightFaded
                        fadeMs: root.screen.blinkMs / 2
                        onPressed: root.screen.disarm()
                    }
                    StateControl {
                        objectName: "panic"
                        label: root.screen.t("mainMenu_status_3")
                        icon: root.screen.panicDark ? "qrc:/Vigil/pic/state_panic_dark.png" : "qrc:/Vigil/pic/state_panic.png"
                        tone: Theme.panic
                        lit: root.screen.highlight === "panic"
                        faded: root.screen.highlightFaded
                        fadeMs: root.screen.blinkMs / 2
                        onPressed: root.screen.panic()
                    }
                }

                AreaRow {
                    Layout.fillWidth: true
                    Layout.margins: Theme.margin
                    Layout.bottomMargin: 0
                    visible: root.screen.hasAreas
                    labels: root.screen.areaLabels
                    states: root.screen.areaStates
                    texts: root.screen.areaTexts
                    usable: root.screen.areasUsable
                    onToggled: area => root.screen.toggleArea(area)
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.margins: Theme.margin
                    Layout.bottomMargin: 0
                    implicitHeight: Math.max(Theme.touch, unreadLabel.implicitHeight + 2 * Theme.grid)
                    radius: Theme.radius
                    color: root.screen.unread ? Theme.surfaceRaised : "transparent"
                    border.width: root.screen.unread ? 1 : 0
                    border.color: Theme.home

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: Theme.margin
                        anchors.rightMargin: Theme.margin
                        spacing: Theme.grid

                        StillPicture {
                            visible: root.screen.unread
                            Layout.preferredWidth: Theme.margin + Theme.grid
                            Layout.preferredHeight: Theme.margin + Theme.grid
                            source: "qrc:/Vigil/pic/warning.png"
                        }

                        VText {
                            id: unreadLabel
                            objectName: "unread"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: root.screen.unread ? root.screen.t("mainMenu_status_6") : root.screen.t("mainMenu_status_5")
                            color: root.screen.unread ? Theme.text : Theme.textDim
                            font.pixelSize: Theme.bodySize
                            font.bold: root.screen.unread
                            wrapMode: Text.Wrap
                            // Three lines between its two pictures on a small phone in German.
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }

                        StillPicture {
                            visible: root.screen.unread
                            Layout.preferredWidth: Theme.margin + Theme.grid
                            Layout.preferredHeight: Theme.margin + Theme.grid
                            source: "qrc:/Vigil/pic/warning.png"
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Theme.touch + Theme.margin * 2
            color: Theme.surface

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.outline
            }

            RowLayout {
                id: tabRow
                // Smaller where a long word would not fit its tab (a small phone in German),
                // the same on every tab.
                readonly property real labelSize: Math.max(Theme.captionSize - 3, Math.min(tabDevice.fitSize, tabEvents.fitSize, tabInstaller.fitSize))
                anchors.fill: parent
                anchors.topMargin: 1
                spacing: 0

                MenuTab {
                    id: tabDevice
                    objectName: "tabDevice"
                    labelSize: tabRow.labelSize
                    label: root.screen.t("device_menu_title")
                    icon: "qrc:/Vigil/pic/tab_device.png"
                    onPressed: root.screen.tabDevice()
                }
                MenuTab {
                    id: tabEvents
                    objectName: "tabEvents"
                    labelSize: tabRow.labelSize
                    label: root.screen.t("event_title")
                    icon: "qrc:/Vigil/pic/tab_events.png"
                    onPressed: root.screen.tabEvents()
                }
                MenuTab {
                    id: tabInstaller
                    objectName: "tabInstaller"
                    labelSize: tabRow.labelSize
                    label: root.screen.t("codeCheck_title")
                    icon: "qrc:/Vigil/pic/tab_installer.png"
                    onPressed: root.screen.tabInstaller()
                }
            }
        }
    }
}
