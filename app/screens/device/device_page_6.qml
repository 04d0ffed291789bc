import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property DevicePage6Screen screen

    color: Theme.background

    // Touching the background takes the keyboard away.
    TapHandler {
        onTapped: root.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.grid * 2
        visible: !root.screen.scanner.open

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("device_menu_list_6_title")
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
                spacing: Theme.grid * 2

                VText {
                    objectName: "hint"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.margin
                    Layout.rightMargin: Theme.margin
                    text: root.screen.t("device_menu_list_6_title_2")
                    color: Theme.textDim
                    font.pixelSize: Theme.bodySize
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }

                VTextField {
                    id: deviceId
                    objectName: "deviceId"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.margin
                    Layout.rightMargin: Theme.margin
                    placeholderText: root.screen.t("device_id")
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhPreferUppercase
                }

                VButton {
                    objectName: "ok"
                    Layout.fillWidth: true
                    Layout.leftMargin: Theme.margin
                    Layout.rightMargin: Theme.margin
                    text: root.screen.t("ok")
                    onClicked: {
                        deviceId.focus = false;
                        root.screen.ok(deviceId.text);
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    // Room for the square and its button when the window is low: the page scrolls.
                    Layout.minimumHeight: Theme.touch * 5

                    // The panel's QR label: a grey square with the scan button on it.
                    Rectangle {
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 4 * Theme.margin, parent.height - 2 * Theme.margin)
                        height: width
                        radius: Theme.radius
                        color: Theme.surfaceRaised
                        border.color: Theme.outline

                        StillPicture {
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: scanButton.top
                            anchors.bottomMargin: Theme.grid * 2
                            width: Math.min(parent.width / 3, parent.height - scanButton.height - Theme.grid * 6)
                            height: width
                            source: "qrc:/Vigil/pic/icon_scan.png"
                        }

                        VButton {
                            id: scanButton
                            objectName: "scan"
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: Theme.grid * 3
                            width: parent.width - 2 * Theme.margin
                            text: root.screen.t("scan")
                            onClicked: root.screen.scan()
                        }
                    }
                }
            }
        }
    }

    ScannerLayer {
        anchors.fill: parent
        screen: root.screen
        scanner: root.screen.scanner
    }

    // While a bind request is out: the screen dims, the icon turns, every touch is taken.
    Item {
        objectName: "bindBusy"
        anchors.fill: parent
        visible: root.screen.binding

        ModalFocus {}

        Rectangle {
            anchors.fill: parent
            color: Theme.scrim
            opacity: Theme.scrimOpacity
        }

        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
            preventStealing: true
        }

        StillPicture {
            id: spinner
            anchors.centerIn: parent
            width: Theme.touch + Theme.margin
            height: width
            source: "qrc:/Vigil/pic/loading.png"

            RotationAnimator on rotation {
                id: turning
                from: 0
                to: 360
                duration: 1000
                running: false
            }
        }

        Connections {
            target: root.screen
            function onTurnStarted() {
                turning.restart();
            }
        }
    }
}
