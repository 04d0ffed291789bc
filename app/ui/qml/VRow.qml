import QtQuick
import Vigil

// A row of a menu or list: a text, optionally a tick or a forward arrow; the whole row is the
// touch target.
Rectangle {
    id: row

    property string text
    // A picture before the text (a menu row's icon), none when empty.
    property string icon
    property bool arrow: false
    property bool ticked: false
    // What the drive door reports of a tick.
    readonly property bool checked: row.ticked
    property bool touchable: true
    signal activated

    implicitHeight: Math.max(Theme.touch + Theme.grid, label.implicitHeight + 2 * Theme.grid)
    color: tap.pressed ? Theme.surfaceRaised : Theme.surface

    Image {
        id: iconImage
        anchors.left: parent.left
        anchors.leftMargin: Theme.margin
        anchors.verticalCenter: parent.verticalCenter
        visible: row.icon !== ""
        width: visible ? Theme.touch / 2 : 0
        height: width
        sourceSize.width: Theme.touch / 2
        sourceSize.height: Theme.touch / 2
        source: row.icon
    }

    VText {
        id: label
        anchors.left: iconImage.right
        anchors.leftMargin: iconImage.visible ? Theme.margin : 0
        anchors.right: mark.left
        anchors.rightMargin: Theme.grid
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        color: Theme.text
        font.pixelSize: Theme.bodySize
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    VText {
        id: mark
        anchors.right: parent.right
        anchors.rightMargin: Theme.margin
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.touch / 2
        horizontalAlignment: Text.AlignRight
        text: row.ticked ? "✓" : row.arrow ? "›" : ""
        color: row.ticked ? Theme.accent : Theme.textDim
        font.pixelSize: Theme.titleSize
        font.bold: row.ticked
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: Theme.margin
        anchors.right: parent.right
        height: 1
        color: Theme.outline
    }

    TapHandler {
        id: tap
        enabled: row.touchable
        onTapped: row.activated()
    }
}
