import QtQuick
import Vigil

// The zone pages' confirmation: a first line (none when empty), a question and two buttons over
// a dimmed page; the dimmed background closes it like "NO".
Item {
    id: confirm

    required property ZonePage screen

    visible: confirm.screen.confirmOpen

    Keys.onEscapePressed: confirm.screen.no()

    ModalFocus {
        name: confirm.screen.confirmQuestion
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        opacity: Theme.scrimOpacity

        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
            onClicked: confirm.screen.no()
        }
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.margin, Theme.formWidth)
        height: content.implicitHeight + 2 * Theme.margin
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.outline

        // Touches on the panel itself do not reach the background.
        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
        }

        Column {
            id: content
            anchors.fill: parent
            anchors.margins: Theme.margin
            spacing: Theme.margin

            Text {
                objectName: "first"
                visible: confirm.screen.confirmFirst !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: confirm.screen.confirmFirst
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: Theme.titleSize
                font.bold: true
            }

            Text {
                objectName: "question"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: confirm.screen.confirmQuestion
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: Theme.bodySize
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Theme.captionSize / 2
                maximumLineCount: 1
            }

            Row {
                width: parent.width
                spacing: Theme.margin

                VButton {
                    objectName: "yes"
                    width: (parent.width - Theme.margin) / 2
                    text: confirm.screen.yesText
                    onClicked: confirm.screen.yes()
                }

                VButton {
                    objectName: "no"
                    width: (parent.width - Theme.margin) / 2
                    primary: false
                    text: confirm.screen.noText
                    onClicked: confirm.screen.no()
                }
            }
        }
    }
}
