import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property SettingPage6Screen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("setting_menu_list_6_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.countdown
            onBack: root.screen.back()
        }

        VText {
            Layout.fillWidth: true
            Layout.margins: Theme.margin
            text: root.screen.t("setting_menu_list_6_mode")
                  + (root.screen.listed(root.screen.unread, "mode") ? " · " + root.screen.t("not_read_yet")
                     : root.screen.listed(root.screen.pending, "mode") ? " · " + root.screen.t("change_pending") : "")
            color: Theme.textDim
            font.pixelSize: Theme.captionSize
            font.bold: true
            wrapMode: Text.Wrap
        }

        VRow {
            objectName: "single"
            Layout.fillWidth: true
            text: root.screen.t("setting_menu_list_6_single")
            ticked: root.screen.mode === "01"
            onActivated: root.screen.chooseMode("01")
        }

        VRow {
            objectName: "all"
            Layout.fillWidth: true
            text: root.screen.t("setting_menu_list_6_all")
            ticked: root.screen.mode === "02"
            onActivated: root.screen.chooseMode("02")
        }

        VText {
            objectName: "ringTime"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            Layout.topMargin: Theme.grid * 3
            readonly property bool unread: root.screen.listed(root.screen.unread, "ringTime")
            readonly property bool pending: root.screen.listed(root.screen.pending, "ringTime")
            text: root.screen.t("setting_menu_list_6_ring_time") + ": "
                  + (unread ? root.screen.t("not_read_yet")
                            : root.screen.ringTime + (pending ? " · " + root.screen.t("change_pending") : ""))
            color: unread || pending ? Theme.textDim : Theme.text
            font.pixelSize: Theme.bodySize
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            spacing: Theme.grid

            VText {
                text: "1"
                color: Theme.textDim
                font.pixelSize: Theme.captionSize
            }
            VSlider {
                objectName: "ringSlider"
                Layout.fillWidth: true
                label: root.screen.t("setting_menu_list_6_ring_time")
                percent: root.screen.percent
                value: root.screen.ringTime
                minimumValue: 1
                maximumValue: 15
                unit: root.screen.t("setting_menu_list_3_min")
                locked: root.screen.readOnly
                onBegan: root.screen.slideBegan()
                onChangedTo: p => root.screen.slideMoved(p)
                onEnded: root.screen.slideEnded()
            }
            VText {
                text: "15"
                color: Theme.textDim
                font.pixelSize: Theme.captionSize
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
