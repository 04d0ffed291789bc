import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property SettingMenuScreen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("setting_menu_title")
            backVisible: root.screen.backVisible
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.countdown
            onBack: root.screen.back()
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: rows
                width: parent.width

                Repeater {
                    model: root.screen.rows

                    VRow {
                        required property RowItem modelData
                        objectName: modelData.id
                        width: parent?.width ?? 0
                        icon: modelData.icon
                        text: modelData.text
                        arrow: true
                        onActivated: modelData.activate()
                    }
                }
            }
        }
    }
}
