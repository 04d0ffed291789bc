import QtQuick
import Vigil

// Text as every view draws it: plain text (never rich text, whoever wrote it), in the theme's
// colour and body size unless the view says otherwise.
Text {
    textFormat: Text.PlainText
    color: Theme.text
    font.pixelSize: Theme.bodySize
}
