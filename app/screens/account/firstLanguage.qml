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

    // Scrolls where the window is too low for the six rows (a phone on its side).
    VScroller {
        anchors.top: bar.bottom
        anchors.bottom: ok.top
        anchors.bottomMargin: Theme.grid
        width: parent.width
        contentHeight: rows.height

        // The six languages written out: a Repeater would load Qt's model library at start for
        // these rows alone.
        Column {
            id: rows
            width: parent.width

            LanguageRow {
                width: parent.width
                modelData: root.screen.rows[0]
            }
            LanguageRow {
                width: parent.width
                modelData: root.screen.rows[1]
            }
            LanguageRow {
                width: parent.width
                modelData: root.screen.rows[2]
            }
            LanguageRow {
                width: parent.width
                modelData: root.screen.rows[3]
            }
            LanguageRow {
                width: parent.width
                modelData: root.screen.rows[4]
            }
            LanguageRow {
                width: parent.width
                modelData: root.screen.rows[5]
            }
        }
    }

    VButton {
        id: ok
        objectName: "ok"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.margin
        text: "OK"
        onClicked: root.screen.ok()
    }
}
