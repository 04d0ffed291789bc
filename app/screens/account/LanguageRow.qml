import QtQuick
import Vigil

// A language in its own words, ticked when chosen. "繁體中文" is shown as a picture drawn at build
// time in the row's own font, size and colour: a list of languages loads no font for Chinese
// (several MiB) while the app itself speaks another language.
VRow {
    id: languageRow

    required property RowItem modelData

    objectName: languageRow.modelData.id
    text: languageRow.modelData.text
    textPicture: languageRow.modelData.id === "lang6" ? "qrc:/Vigil/pic/lang6.png" : ""
    ticked: languageRow.modelData.ticked
    choice: true
    onActivated: languageRow.modelData.activate()
}
