import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property DevicePage2Screen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !root.screen.scanner.open

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.master ? root.screen.t("device_menu_list_2_title_2")
                                      : root.screen.t("device_menu_list_2_title_1")
            backVisible: true
            onBack: root.screen.back()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The member's way in: a grey square with the scan button on it.
            Rectangle {
                anchors.centerIn: parent
                width: Math.min(parent.width - 4 * Theme.margin, Theme.touch * 6)
                height: width
                visible: !root.screen.master
                radius: Theme.radius
                color: Theme.surfaceRaised
                border.color: Theme.outline

                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.topMargin: Theme.grid * 4
                    width: parent.width / 3
                    height: width
                    source: "qrc:/Vigil/pic/icon_scan.svg"
                    sourceSize.width: width
                    sourceSize.height: height
                }

                VButton {
                    objectName: "scan"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Theme.grid * 4
                    width: parent.width - 4 * Theme.margin
                    text: root.screen.t("scan")
                    onClicked: root.screen.scan()
                }
            }

            // The master's invitation, half the screen wide, fading in once it has arrived.
            Image {
                objectName: "qr"
                anchors.centerIn: parent
                width: root.width / 2
                height: width
                visible: root.screen.master
                source: root.screen.qrPicture
                sourceSize.width: width
                sourceSize.height: height
                fillMode: Image.PreserveAspectFit
                smooth: false
                cache: false
                opacity: status === Image.Ready ? 1 : 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: Theme.fadeMs
                    }
                }
            }
        }
    }

    Loader {
        id: scannerView
        anchors.fill: parent
        Component.onCompleted: scannerView.setSource("qrc:/Vigil/screens/qrScannerView.qml", {
            "screen": root.screen,
            "scanner": root.screen.scanner
        })
    }
}
