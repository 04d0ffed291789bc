import QtQuick
import QtQuick.Layouts
import Vigil

// The scanner over a screen while it is open: the camera's picture with a frame to aim at, or,
// on a device without a camera, a way to read a picture file instead.
Rectangle {
    id: root

    required property ScreenObject screen
    required property QrScanner scanner

    visible: root.scanner.open
    color: Theme.background

    // Escape leaves the picture list, or else the scanner, as their back and cancel do.
    Keys.onEscapePressed: {
        if (pictures.shown)
            pictures.close();
        else
            root.scanner.cancel();
    }

    ModalFocus {
        name: root.screen.t("scan")
    }

    // Touches stay with the scanner, not with the screen below it.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
        preventStealing: true
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin
        anchors.topMargin: Theme.grid * 3
        spacing: Theme.grid * 2

        VText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.screen.t("scan")
            color: Theme.text
            font.pixelSize: Theme.titleSize
            font.bold: true
            elide: Text.ElideRight
        }

        Rectangle {
            id: finder
            Layout.alignment: Qt.AlignHCenter
            // Half the window high, smaller where the title and both buttons would not fit
            // under it (a phone on its side).
            Layout.preferredWidth: Math.max(Theme.touch * 2, Math.min(root.width - 2 * Theme.margin, root.height / 2, root.height - 2 * Theme.touch - 15 * Theme.grid - 1.4 * Theme.titleSize))
            Layout.preferredHeight: Layout.preferredWidth
            radius: Theme.radius
            color: Theme.surfaceRaised
            border.color: Theme.accent
            border.width: 2
            clip: true

            // The camera's picture, in a view of its own so that Qt Multimedia's QML types load
            // only when a camera runs.
            Loader {
                id: preview
                anchors.fill: parent
                anchors.margins: 2
                active: root.scanner.cameraActive
                Component.onCompleted: preview.setSource("qrc:/Vigil/screens/qrCameraPreview.qml", {
                    "scanner": root.scanner
                })
            }

            VText {
                objectName: "scanNoCamera"
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.margin
                visible: !root.scanner.cameraActive
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.t("scan_no_camera")
                color: Theme.textDim
                font.pixelSize: Theme.bodySize
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }

        VText {
            objectName: "scanFailed"
            Layout.fillWidth: true
            visible: root.scanner.pictureFailed
            horizontalAlignment: Text.AlignHCenter
            text: root.screen.t("scan_file_failed")
            color: Theme.danger
            font.pixelSize: Theme.bodySize
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }

        Item {
            Layout.fillHeight: true
        }

        VButton {
            objectName: "scanFile"
            Layout.fillWidth: true
            visible: !root.scanner.cameraActive
            text: root.screen.t("scan_file")
            onClicked: pictures.open("")
        }

        VButton {
            objectName: "scanCancel"
            Layout.fillWidth: true
            Layout.bottomMargin: Theme.grid * 2
            primary: false
            text: root.screen.t("cancel")
            onClicked: root.scanner.cancel()
        }
    }

    PicturePicker {
        id: pictures
        scanner: root.scanner
    }

    // The pictures of one folder; a picture touched is read as the camera would see it.
    Rectangle {
        anchors.fill: parent
        visible: pictures.shown
        color: Theme.background

        ModalFocus {
            name: root.screen.t("scan_file")
        }

        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
            preventStealing: true
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            TitleBar {
                Layout.fillWidth: true
                title: root.screen.t("scan_file")
                backVisible: true
                backName: root.screen.t("a11y_back")
                onBack: pictures.close()
            }

            VRow {
                objectName: "pickUp"
                Layout.fillWidth: true
                visible: pictures.canGoUp
                text: "‹ " + pictures.folder
                onActivated: pictures.up()
            }

            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: pictures.entries

                delegate: VRow {
                    required property RowItem modelData
                    objectName: modelData.id
                    width: ListView.view.width
                    text: modelData.text
                    arrow: modelData.text.endsWith("/")
                    onActivated: modelData.activate()
                }
            }
        }
    }
}
