import QtQuick
import Vigil

// The dark title bar of every screen: a title, and a back control when the screen has one.
Rectangle {
    id: bar

    property string title
    property bool backVisible: false
    signal back

    implicitHeight: Theme.touch + Theme.grid * 2
    color: Theme.surface

    Item {
        id: backArea
        objectName: "back"
        width: Theme.touch
        height: Theme.touch
        anchors.left: parent.left
        anchors.leftMargin: Theme.grid
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.backVisible
        enabled: bar.backVisible

        VText {
            anchors.centerIn: parent
            text: "‹"
            color: Theme.text
            font.pixelSize: Theme.titleSize + 12
        }

        TapHandler {
            onTapped: bar.back()
        }
    }

    VText {
        objectName: "title"
        anchors.centerIn: parent
        width: parent.width - 2 * (Theme.touch + Theme.grid * 2)
        horizontalAlignment: Text.AlignHCenter
        text: bar.title
        color: Theme.text
        font.pixelSize: Theme.titleSize
        font.bold: true
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Theme.captionSize
        elide: Text.ElideRight
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.outline
    }
}
