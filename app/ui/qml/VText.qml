import QtQuick
import Vigil

// Text as every view draws it: plain text (never rich text, whoever wrote it), in the theme's
// colour and body size unless the view says otherwise. A screen reader reads it as it is shown,
// unless a control around it already says the same words (`spoken: false`).
Text {
    id: text

    property bool spoken: true
    // A screen's title: read as its heading, and where the focus goes as the screen opens.
    property bool heading: false

    textFormat: Text.PlainText
    color: Theme.text
    font.pixelSize: Theme.bodySize
    Accessible.role: text.heading ? Accessible.Heading : Accessible.StaticText
    Accessible.name: text.text
    Accessible.ignored: !text.spoken || text.text === ""
}
