import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property MainMenuScreen screen

    // The colour that goes with each panel state, beside its words.
    function stateColor(state: int): color {
        switch (state) {
        case 1:
            return Theme.disarmed;
        case 2:
            return Theme.home;
        case 3:
            return Theme.armed;
        case 9:
            return Theme.panic;
        default:
            return Theme.textDim;
        }
    }

    function stateIcon(state: int): string {
        switch (state) {
        case 2:
            return "qrc:/Vigil/pic/state_home.svg";
        case 3:
            return "qrc:/Vigil/pic/state_arm.svg";
        case 9:
            return "qrc:/Vigil/pic/state_panic.svg";
        case 99:
            return "qrc:/Vigil/pic/unreachable.svg";
        case 0:
            return "qrc:/Vigil/pic/loading.svg";
        default:
            return "qrc:/Vigil/pic/state_disarm.svg";
        }
    }

    color: Theme.background

    // A screen reader says the state each time it changes ("Armed"): the focus comes to it.
    VAnnounce {
        text: root.screen.statusText
        focusTarget: statusLabel
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("mainMenu_title")
        }

        // The state at a glance: its picture, its colour and its words.
        Rectangle {
            id: statusCard
            Layout.fillWidth: true
            Layout.margins: Theme.margin
            Layout.bottomMargin: 0
            implicitHeight: Math.max(Theme.touch * 2 + Theme.margin, statusLabel.implicitHeight + 2 * Theme.margin)
            radius: Theme.radius
            color: Theme.surface
            border.width: 2
            border.color: root.screen.statusRed ? Theme.danger : root.screen.stateConfirmed ? root.stateColor(root.screen.shownState) : Theme.outline

            // Every state's picture is decoded with the screen; a new state only shows another
            // one, so its frame does not first wait for a picture to be decoded.
            Item {
                id: statusIcon

                readonly property string shown: root.stateIcon(root.screen.shownState)

                anchors.left: parent.left
                anchors.leftMargin: Theme.margin
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.touch + Theme.grid * 2
                height: width

                StatePicture {
                    picture: "qrc:/Vigil/pic/loading.svg"
                    shownPicture: statusIcon.shown
                }
                StatePicture {
                    picture: "qrc:/Vigil/pic/state_disarm.svg"
                    shownPicture: statusIcon.shown
                }
                StatePicture {
                    picture: "qrc:/Vigil/pic/state_home.svg"
                    shownPicture: statusIcon.shown
                }
                StatePicture {
                    picture: "qrc:/Vigil/pic/state_arm.svg"
                    shownPicture: statusIcon.shown
                }
                StatePicture {
                    picture: "qrc:/Vigil/pic/state_panic.svg"
                    shownPicture: statusIcon.shown
                }
                StatePicture {
                    picture: "qrc:/Vigil/pic/unreachable.svg"
                    shownPicture: statusIcon.shown
                }
            }

            VText {
                id: statusLabel
                objectName: "status"
                Accessible.focusable: true
                anchors.left: statusIcon.right
                anchors.leftMargin: Theme.margin
                anchors.right: parent.right
                anchors.rightMargin: Theme.margin
                anchors.verticalCenter: parent.verticalCenter
                text: root.screen.statusText
                color: root.screen.statusRed ? Theme.danger : Theme.text
                font.pixelSize: root.screen.statusRed ? Theme.titleSize : Theme.titleSize + 8
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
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
            columns: 2
            rowSpacing: Theme.grid
            columnSpacing: Theme.grid

            StateControl {
                objectName: "arm"
                label: root.screen.t("mainMenu_status_1")
                icon: "qrc:/Vigil/pic/state_arm.svg"
                tone: Theme.armed
                lit: root.screen.highlight === "arm"
                faded: root.screen.highlightFaded
                fadeMs: root.screen.blinkMs / 2
                onPressed: root.screen.arm()
            }
            StateControl {
                objectName: "home"
                label: root.screen.t("mainMenu_status_2")
                icon: "qrc:/Vigil/pic/state_home.svg"
                tone: Theme.home
                lit: root.screen.highlight === "home"
                faded: root.screen.highlightFaded
                fadeMs: root.screen.blinkMs / 2
                onPressed: root.screen.home()
            }
            StateControl {
                objectName: "disarm"
                label: root.screen.t("mainMenu_status_4")
                icon: "qrc:/Vigil/pic/state_disarm.svg"
                tone: Theme.disarmed
                lit: root.screen.highlight === "disarm"
                faded: root.screen.highlightFaded
                fadeMs: root.screen.blinkMs / 2
                onPressed: root.screen.disarm()
            }
            StateControl {
                objectName: "panic"
                label: root.screen.t("mainMenu_status_3")
                icon: root.screen.panicDark ? "qrc:/Vigil/pic/state_panic_dark.svg" : "qrc:/Vigil/pic/state_panic.svg"
                tone: Theme.panic
                lit: root.screen.highlight === "panic"
                faded: root.screen.highlightFaded
                fadeMs: root.screen.blinkMs / 2
                onPressed: root.screen.panic()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.margin
            Layout.bottomMargin: 0
            spacing: Theme.grid
            visible: root.screen.hasAreas

            AreaSwitch {
                objectName: "area1"
                label: root.screen.areaLabels[0]
                on: root.screen.areaStates[0] === "On"
                known: root.screen.areaStates[0] === "On" || root.screen.areaStates[0] === "Off"
                pending: root.screen.areaStates[0] === "Pending"
                stateText: root.screen.areaTexts[0]
                usable: root.screen.areasUsable
                onToggled: root.screen.toggleArea(1)
            }
            AreaSwitch {
                objectName: "area2"
                label: root.screen.areaLabels[1]
                on: root.screen.areaStates[1] === "On"
                known: root.screen.areaStates[1] === "On" || root.screen.areaStates[1] === "Off"
                pending: root.screen.areaStates[1] === "Pending"
                stateText: root.screen.areaTexts[1]
                usable: root.screen.areasUsable
                onToggled: root.screen.toggleArea(2)
            }
            AreaSwitch {
                objectName: "area3"
                label: root.screen.areaLabels[2]
                on: root.screen.areaStates[2] === "On"
                known: root.screen.areaStates[2] === "On" || root.screen.areaStates[2] === "Off"
                pending: root.screen.areaStates[2] === "Pending"
                stateText: root.screen.areaTexts[2]
                usable: root.screen.areasUsable
                onToggled: root.screen.toggleArea(3)
            }
            AreaSwitch {
                objectName: "area4"
                label: root.screen.areaLabels[3]
                on: root.screen.areaStates[3] === "On"
                known: root.screen.areaStates[3] === "On" || root.screen.areaStates[3] === "Off"
                pending: root.screen.areaStates[3] === "Pending"
                stateText: root.screen.areaTexts[3]
                usable: root.screen.areasUsable
                onToggled: root.screen.toggleArea(4)
            }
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

                Image {
                    visible: root.screen.unread
                    Layout.preferredWidth: Theme.margin + Theme.grid
                    Layout.preferredHeight: Theme.margin + Theme.grid
                    sourceSize.width: Theme.margin + Theme.grid
                    sourceSize.height: Theme.margin + Theme.grid
                    source: "qrc:/Vigil/pic/warning.svg"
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
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }

                Image {
                    visible: root.screen.unread
                    Layout.preferredWidth: Theme.margin + Theme.grid
                    Layout.preferredHeight: Theme.margin + Theme.grid
                    sourceSize.width: Theme.margin + Theme.grid
                    sourceSize.height: Theme.margin + Theme.grid
                    source: "qrc:/Vigil/pic/warning.svg"
                }
            }
        }

        Item {
            Layout.fillHeight: true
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
                anchors.fill: parent
                anchors.topMargin: 1
                spacing: 0

                MenuTab {
                    objectName: "tabDevice"
                    label: root.screen.t("device_menu_title")
                    icon: "qrc:/Vigil/pic/tab_device.svg"
                    onPressed: root.screen.tabDevice()
                }
                MenuTab {
                    objectName: "tabEvents"
                    label: root.screen.t("event_title")
                    icon: "qrc:/Vigil/pic/tab_events.svg"
                    onPressed: root.screen.tabEvents()
                }
                MenuTab {
                    objectName: "tabInstaller"
                    label: root.screen.t("codeCheck_title")
                    icon: "qrc:/Vigil/pic/tab_installer.svg"
                    onPressed: root.screen.tabInstaller()
                }
            }
        }
    }

    // One state's picture in the status card, shown while it is the state's.
    component StatePicture: Image {
        id: statePicture

        property string picture
        property string shownPicture

        anchors.fill: parent
        sourceSize.width: width
        sourceSize.height: height
        source: statePicture.picture
        visible: statePicture.shownPicture === statePicture.picture
    }
}
