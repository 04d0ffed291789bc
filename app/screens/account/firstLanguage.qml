import QtQuick
import Vigil

Rectangle {
    id: root

    required property FirstLanguageScreen screen

    color: Theme.background

    // Anchors and a column, not layouts: the first screen of all loads no layout library.
    TitleBar {
        id: bar
        width: parent.width
        title: root.screen.t("setting_menu_list_9_title")
    }

    Column {
        anchors.top: bar.bottom
        width: parent.width

        Repeater {
            model: root.screen.rows

            LanguageRow {
                width: parent.width
            }
        }
    }

    VButton {
        objectName: "ok"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.margin
        text: "OK"
        onClicked: root.screen.ok()
    }
}
