import QtQuick
import Vigil

// A row of a menu or list: a text, optionally a tick or a forward arrow; the whole row is the
// touch target, and the keyboard's.
VTouchable {
    id: row

    property string text
    // A picture before the text (a menu row's icon), none when empty.
    property string icon
    property bool arrow: false
    property bool ticked: false
    // What the drive door reports of a tick.
    readonly property bool checked: row.ticked
    property bool touchable: true
    // One of a list of choices (a language): a screen reader says it as a radio button, ticked
    // or not.
    property bool choice: false
    // The text drawn beforehand as a picture (the same words in the same font, size and colour),
    // so that a label in another script needs no font of its own yet; the text stays the row's
    // name. None when empty.
    property url textPicture

    implicitHeight: Math.max(Theme.touch + Theme.grid, label.implicitHeight + 2 * Theme.grid)
    color: tap.pressed ? Theme.surfaceRaised : Theme.surface
    name: row.text
    role: row.choice ? Accessible.RadioButton : Accessible.Button
    activeFocusOnTab: row.touchable
    Accessible.checked: row.ticked
    // A row that only shows something is its text to a screen reader: nothing to press or focus.
    Accessible.ignored: !row.touchable

    StillPicture {
        id: iconImage
        anchors.left: parent.left
        anchors.leftMargin: Theme.margin
        anchors.verticalCenter: parent.verticalCenter
        visible: row.icon !== ""
        width: visible ? Theme.touch / 2 : 0
        height: width
        source: row.icon
    }

    VText {
        id: label
        spoken: !row.touchable
        anchors.left: iconImage.right
        anchors.leftMargin: iconImage.visible ? Theme.margin : 0
        anchors.right: mark.left
        anchors.rightMargin: Theme.grid
        anchors.verticalCenter: parent.verticalCenter
        text: row.textPicture == "" ? row.text : ""
        color: Theme.text
        font.pixelSize: Theme.bodySize
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    StillPicture {
        id: labelPicture
        anchors.left: label.left
        anchors.verticalCenter: row.verticalCenter
        width: labelPicture.implicitWidth
        height: labelPicture.implicitHeight
        visible: row.textPicture != ""
        source: row.textPicture
    }

    VText {
        id: mark
        spoken: false
        anchors.right: parent.right
        anchors.rightMargin: Theme.margin
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.touch / 2
        horizontalAlignment: Text.AlignRight
        text: row.ticked ? "✓" : row.arrow ? "›" : ""
        textFormat: Text.PlainText
        color: row.ticked ? Theme.link : Theme.textDim
        font.pixelSize: Theme.titleSize
        // Only the arrow is drawn light; an empty mark takes the tick's weight (the title's font),
        // so that no font is loaded for nothing.
        font.bold: row.ticked || !row.arrow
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
