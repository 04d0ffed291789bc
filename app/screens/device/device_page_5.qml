import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property DevicePage5Screen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.grid * 2

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("device_menu_list_5_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            onBack: root.screen.back()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            implicitHeight: appColumn.implicitHeight + 2 * Theme.margin
            radius: Theme.radius
            color: Theme.surface

            ColumnLayout {
                id: appColumn
                anchors.fill: parent
                anchors.margins: Theme.margin
                spacing: Theme.grid

                VText {
                    objectName: "current"
                    Layout.fillWidth: true
                    text: root.screen.current
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                    elide: Text.ElideRight
                }

                VText {
                    objectName: "latest"
                    Layout.fillWidth: true
                    text: root.screen.latest
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                    elide: Text.ElideRight
                }

                VButton {
                    objectName: "store"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.grid
                    text: "App Store"
                    enabled: root.screen.hasStore
                    primary: root.screen.hasStore
                    // Greyed out where there is no store: Qt 6.4 cannot tell a screen reader a
                    // control is disabled, so its description says so.
                    Accessible.description: root.screen.hasStore ? "" : root.screen.t("a11y_unavailable")
                    onClicked: root.screen.store()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            implicitHeight: panelColumn.implicitHeight + 2 * Theme.margin
            radius: Theme.radius
            color: Theme.surface

            ColumnLayout {
                id: panelColumn
                anchors.fill: parent
                anchors.margins: Theme.margin
                spacing: Theme.grid

                VText {
                    objectName: "device"
                    Layout.fillWidth: true
                    text: root.screen.device
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                    elide: Text.ElideRight
                }

                VText {
                    objectName: "firmware"
                    Layout.fillWidth: true
                    text: root.screen.firmware
                    color: Theme.textDim
                    font.pixelSize: Theme.bodySize
                    elide: Text.ElideRight
                }

                VText {
                    objectName: "hardware"
                    Layout.fillWidth: true
                    text: root.screen.hardware
                    color: Theme.textDim
                    font.pixelSize: Theme.bodySize
                    elide: Text.ElideRight
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
