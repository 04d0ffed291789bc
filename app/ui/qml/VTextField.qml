import QtQuick
import QtQuick.Templates as T
import Vigil

// A single-line field of the app. The return key takes the keyboard away.
T.TextField {
    id: field

    // What a screen reader calls the field: its placeholder unless the view says otherwise.
    property string label: field.placeholderText

    // What a screen reader reads as the field's text (Qt hands a document's text out before the
    // field's own): the text shown, so a hidden field gives its bullets, never the typed secret.
    readonly property var textDocument: field.echoMode === TextInput.Normal ? undefined : shown.textDocument

    Accessible.name: field.label
    implicitWidth: Math.max(field.contentWidth, placeholder.implicitWidth) + field.leftPadding + field.rightPadding
    implicitHeight: Theme.touch
    font.pixelSize: Theme.bodySize
    color: Theme.text
    placeholderTextColor: Theme.textDim
    selectionColor: Theme.accent
    selectedTextColor: Theme.accentText
    verticalAlignment: TextInput.AlignVCenter
    padding: 6
    leftPadding: Theme.margin
    rightPadding: Theme.margin

    // The hint while the field is empty.
    Text {
        id: placeholder
        x: field.leftPadding
        y: field.topPadding
        width: field.width - (field.leftPadding + field.rightPadding)
        height: field.height - (field.topPadding + field.bottomPadding)
        text: field.placeholderText
        textFormat: Text.PlainText
        font: field.font
        color: field.placeholderTextColor
        verticalAlignment: field.verticalAlignment
        visible: !field.length && !field.preeditText
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    TextEdit {
        id: shown
        visible: false
        textFormat: TextEdit.PlainText
        text: field.displayText
        Accessible.ignored: true
    }

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.color: field.activeFocus ? Theme.accent : Theme.outline
        border.width: field.activeFocus ? 2 : 1
    }

    Keys.onReturnPressed: field.focus = false
    Keys.onEnterPressed: field.focus = false
}
