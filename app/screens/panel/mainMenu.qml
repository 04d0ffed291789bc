import QtQuick
import Vigil

Rectangle {
    id: root

    required property MainMenuScreen screen

    color: Theme.background

    // Anchors, columns and a grid, not layouts: the way to the main menu loads no layout library.
    TitleBar {
        id: bar
        width: parent.width
        title: root.screen.t("mainMenu_title")
    }

    // What lies between the title and the tabs scrolls where the window is too low for it (a
    // small phone, a phone on its side); on a wide window it keeps a phone's width.
    VScroller {
        id: scroller
        anchors.top: bar.bottom
        anchors.bottom: tabBar.top
        width: parent.width
        contentHeight: content.height + Theme.margin

        Column {
            id: content
            // The width of the rows inside the margins.
            readonly property real inner: width - 2 * Theme.margin
            x: (scroller.width - width) / 2
            width: Math.min(scroller.width, 2 * Theme.formWidth)
            topPadding: Theme.margin
            spacing: Theme.margin

            // The state and, close under it, when the panel last answered.
            Column {
                x: Theme.margin
                width: content.inner
                spacing: Theme.grid

                StatusBlock {
                    width: parent.width
                    state: root.screen.shownState
                    text: root.screen.statusText
                    alarm: root.screen.statusRed
                    confirmed: root.screen.stateConfirmed
                }

                // When the panel last answered; the state above is marked when it may be stale.
                VText {
                    objectName: "lastHeard"
                    width: parent.width
                    text: root.screen.lastHeard.text
                    color: root.screen.lastHeard.unconfirmed ? Theme.home : Theme.textDim
                    font.pixelSize: Theme.captionSize
                    font.bold: root.screen.lastHeard.unconfirmed
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            Grid {
                id: tiles
                // Each tile's width, its column's share.
                readonly property real tile: (width - (columns - 1) * columnSpacing) / columns
                x: Theme.margin
                width: content.inner
                // Side by side where the window is wide enough for four tiles.
                columns: content.width >= 4 * Theme.touch * 3 ? 4 : 2
                rowSpacing: Theme.grid
                columnSpacing: Theme.grid

                    StateControl {
                        width: tiles.tile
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
                        width: tiles.tile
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
                        width: tiles.tile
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
                        width: tiles.tile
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
                    x: Theme.margin
                    width: content.inner
                    visible: root.screen.hasAreas
                    labels: root.screen.areaLabels
                    states: root.screen.areaStates
                    texts: root.screen.areaTexts
                    usable: root.screen.areasUsable
                    onToggled: area => root.screen.toggleArea(area)
                }

                // The unread events' line: its words between two pictures while there are some.
                Rectangle {
                    id: unreadBox
                    readonly property real picture: Theme.margin + Theme.grid
                    readonly property real inset: Theme.margin + (root.screen.unread ? unreadBox.picture + Theme.grid : 0)
                    x: Theme.margin
                    width: content.inner
                    height: Math.max(Theme.touch, unreadLabel.implicitHeight + 2 * Theme.grid)
                    radius: Theme.radius
                    color: root.screen.unread ? Theme.surfaceRaised : "transparent"
                    border.width: root.screen.unread ? 1 : 0
                    border.color: Theme.home

                    StillPicture {
                        visible: root.screen.unread
                        anchors.left: parent.left
                        anchors.leftMargin: Theme.margin
                        anchors.verticalCenter: parent.verticalCenter
                        width: unreadBox.picture
                        height: unreadBox.picture
                        source: "qrc:/Vigil/pic/warning.png"
                    }

                    VText {
                        id: unreadLabel
                        objectName: "unread"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: unreadBox.inset
                        anchors.rightMargin: unreadBox.inset
                        anchors.verticalCenter: parent.verticalCenter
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
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.margin
                        anchors.verticalCenter: parent.verticalCenter
                        width: unreadBox.picture
                        height: unreadBox.picture
                        source: "qrc:/Vigil/pic/warning.png"
                    }
                }
            }
        }

        Rectangle {
            id: tabBar
            anchors.bottom: parent.bottom
            width: parent.width
            height: Theme.touch + Theme.margin * 2
            color: Theme.surface

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.outline
            }

            Row {
                id: tabRow
                // Smaller where a long word would not fit its tab (a small phone in German),
                // the same on every tab.
                readonly property real labelSize: Math.max(Theme.captionSize - 3, Math.min(tabDevice.fitSize, tabEvents.fitSize, tabInstaller.fitSize))
                anchors.fill: parent
                anchors.topMargin: 1

                MenuTab {
                    width: tabRow.width / 3
                    height: tabRow.height
                    id: tabDevice
                    objectName: "tabDevice"
                    labelSize: tabRow.labelSize
                    label: root.screen.t("device_menu_title")
                    icon: "qrc:/Vigil/pic/tab_device.png"
                    onPressed: root.screen.tabDevice()
                }
                MenuTab {
                    width: tabRow.width / 3
                    height: tabRow.height
                    id: tabEvents
                    objectName: "tabEvents"
                    labelSize: tabRow.labelSize
                    label: root.screen.t("event_title")
                    icon: "qrc:/Vigil/pic/tab_events.png"
                    onPressed: root.screen.tabEvents()
                }
                MenuTab {
                    width: tabRow.width / 3
                    height: tabRow.height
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
