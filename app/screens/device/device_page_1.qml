import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property DevicePage1Screen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("device_menu_list_1_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            onBack: root.screen.back()
        }

        Item {
            Layout.preferredHeight: Theme.grid * 2
        }

        Repeater {
            model: root.screen.rows

            VRow {
                required property RowItem modelData
                objectName: modelData.id
                Layout.fillWidth: true
                text: modelData.text
                arrow: true
                onActivated: modelData.activate()
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
