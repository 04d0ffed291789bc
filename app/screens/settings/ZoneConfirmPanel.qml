import QtQuick
import Vigil

// The panel of the zone pages' confirmation (see ZoneConfirm.qml), made while it shows; its width
// comes from the layer.
Rectangle {
    id: panel

    required property ZonePage screen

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
            visible: panel.screen.confirmFirst !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: panel.screen.confirmFirst
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: Theme.titleSize
            font.bold: true
        }

        Text {
            objectName: "question"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: panel.screen.confirmQuestion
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
                text: panel.screen.yesText
                onClicked: panel.screen.yes()
            }

            VButton {
                objectName: "no"
                width: (parent.width - Theme.margin) / 2
                primary: false
                text: panel.screen.noText
                onClicked: panel.screen.no()
            }
        }
    }
}
