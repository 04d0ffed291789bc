import QtQuick
import QtQuick.Controls.Basic
import Vigil

// A single-line field of the app. The return key takes the keyboard away.
TextField {
    id: field

    // What a screen reader calls the field: its placeholder unless the view says otherwise.
    property string label: field.placeholderText

    Accessible.name: field.label
    implicitHeight: Theme.touch
    font.pixelSize: Theme.bodySize
    color: Theme.text
    placeholderTextColor: Theme.textDim
    selectionColor: Theme.accent
    leftPadding: Theme.margin
    rightPadding: Theme.margin

    background: Rectangle {
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.color: field.activeFocus ? Theme.accent : Theme.outline
        border.width: field.activeFocus ? 2 : 1
    }

    Keys.onReturnPressed: field.focus = false
    Keys.onEnterPressed: field.focus = false
}
