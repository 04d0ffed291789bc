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
            backName: root.screen.t("a11y_back")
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

                StillPicture {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.topMargin: Theme.grid * 4
                    width: parent.width / 3
                    height: width
                    source: "qrc:/Vigil/pic/icon_scan.png"
                }

                VButton {
                    objectName: "scan"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Theme.grid * 4
                    width: parent.width - 4 * Theme.margin
                    enabled: !root.screen.waiting
                    text: root.screen.waiting ? root.screen.t("waiting") : root.screen.t("scan")
                    onClicked: root.screen.scan()
                }
            }

            // The master's invitation, half the screen wide, fading in once it has arrived.
            Image {
                id: qrImage
                objectName: "qr"
                // Half the window wide, as large as the room under the title leaves beside its
                // words (a phone on its side, a desktop window), centred with them.
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: -(qrHint.height + Theme.margin) / 2
                width: Math.max(Theme.touch * 2, Math.min(root.width / 2, parent.height - qrHint.height - 3 * Theme.margin))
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

            // What the picture is for, and for how long; or that it is on its way.
            VText {
                id: qrHint
                objectName: "qrHint"
                anchors.top: qrImage.bottom
                anchors.topMargin: Theme.margin
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 4 * Theme.margin, Theme.formWidth)
                visible: root.screen.master && (root.screen.waiting || qrImage.status === Image.Ready)
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.waiting ? root.screen.t("waiting") : root.screen.t("invitation_hint")
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: Theme.bodySize
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
    }

    ScannerLayer {
        anchors.fill: parent
        screen: root.screen
        scanner: root.screen.scanner
    }
}
