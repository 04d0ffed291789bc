import QtQuick
import QtQuick.Layouts
import Vigil

// How often a push notification is repeated, and how far apart.
Rectangle {
    id: root

    required property PushRepeatScreen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.grid

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("setting_menu_list_3_new_5")
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.countdown
            onBack: root.screen.back()
        }

        VText {
            objectName: "pushState"
            Layout.fillWidth: true
            visible: root.screen.stateText !== ""
            leftPadding: Theme.margin
            rightPadding: Theme.margin
            topPadding: Theme.grid
            wrapMode: Text.Wrap
            color: Theme.textDim
            font.pixelSize: Theme.captionSize
            text: root.screen.stateText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "countLabel"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            Layout.topMargin: Theme.margin
            text: root.screen.countLabel
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: Theme.bodySize
            wrapMode: Text.Wrap
        }

        VSlider {
            objectName: "countSlider"
            Layout.fillWidth: true
            label: root.screen.countLabel
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            enabled: root.screen.loaded || root.screen.readOnly
            locked: root.screen.readOnly
            opacity: root.screen.sending ? Theme.pendingOpacity : 1
            percent: root.screen.countPercent
            value: root.screen.count
            minimumValue: 1
            maximumValue: 10
            onBegan: root.screen.sliderBegan(0)
            onChangedTo: p => root.screen.sliderMoved(0, p)
            onEnded: root.screen.sliderEnded(0)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin

            Text {
                text: "1"
                textFormat: Text.PlainText
                color: Theme.textDim
                font.pixelSize: Theme.captionSize
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: "10"
                textFormat: Text.PlainText
                color: Theme.textDim
                font.pixelSize: Theme.captionSize
            }
        }

        Text {
            objectName: "intervalLabel"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            Layout.topMargin: Theme.margin
            text: root.screen.intervalLabel
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: Theme.bodySize
            wrapMode: Text.Wrap
        }

        VSlider {
            objectName: "intervalSlider"
            Layout.fillWidth: true
            label: root.screen.intervalLabel
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            enabled: root.screen.loaded || root.screen.readOnly
            locked: root.screen.readOnly
            opacity: root.screen.sending ? Theme.pendingOpacity : 1
            percent: root.screen.intervalPercent
            value: root.screen.interval
            minimumValue: 3
            maximumValue: 10
            unit: root.screen.t("setting_menu_list_3_min")
            onBegan: root.screen.sliderBegan(1)
            onChangedTo: p => root.screen.sliderMoved(1, p)
            onEnded: root.screen.sliderEnded(1)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin

            Text {
                text: "3"
                textFormat: Text.PlainText
                color: Theme.textDim
                font.pixelSize: Theme.captionSize
            }
            Item {
                Layout.fillWidth: true
            }
            Text {
                text: "10"
                textFormat: Text.PlainText
                color: Theme.textDim
                font.pixelSize: Theme.captionSize
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
