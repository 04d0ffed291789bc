import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property ZoneActionPage screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("setting_menu_list_8_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.familyCountdown
            onBack: root.screen.back()
        }

        ZoneHeader {
            Layout.fillWidth: true
            screen: root.screen
        }

        ZoneRows {
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: root.screen.rows

            delegate: ZoneActionRow {}
        }
    }

    ZoneConfirm {
        anchors.fill: parent
        screen: root.screen
    }

    // The nickname dialog; its panel (and the field in it) is made only while it is open, and
    // each opening starts from the slot's current name.
    Item {
        id: nickDialog
        // It lies over the dimmed page on purpose: what it covers is not a layout fault.
        readonly property bool coversScreen: true
        anchors.fill: parent
        visible: root.screen.nickOpen

        Keys.onEscapePressed: root.screen.nickCancel()

        ModalFocus {
            id: nickTrap
            name: root.screen.nickLabel
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.scrim
            opacity: Theme.scrimOpacity

            MouseArea {
                anchors.fill: parent
                Accessible.ignored: true
                onClicked: root.screen.nickCancel()
            }
        }

        Loader {
            id: nickPanel
            anchors.centerIn: parent
            width: Math.min(nickDialog.width - 2 * Theme.margin, Theme.formWidth)
            active: nickTrap.holding
            Component.onCompleted: nickPanel.setSource(Qt.resolvedUrl("ZoneNickPanel.qml"), {
                "screen": root.screen
            })
        }
    }
}
