import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property ClockScreen screen

    color: Theme.background

    // A part of the panel's clock; a touch (or Space, Enter, a screen reader's press) opens its
    // picker.
    component ClockLabel: Text {
        id: clockLabel
        // The whole name a screen reader says ("Year 2027"), from a text with a "%1".
        property string spoken
        // The window's focus ring lies inside while this shows it.
        readonly property bool ringShown: clockLabel.activeFocus
        signal activated
        height: Theme.touch
        // A finger's width at least, for a narrow figure ("5") too.
        width: Math.max(implicitWidth, Theme.touch)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: Theme.heroSize
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: clockLabel.spoken.arg(clockLabel.text.replace(/[,:\s]+$/, ""))
        Accessible.onPressAction: clockLabel.activated()
        Keys.onSpacePressed: clockLabel.activated()
        Keys.onReturnPressed: clockLabel.activated()
        Keys.onEnterPressed: clockLabel.activated()
        TapHandler {
            onTapped: clockLabel.activated()
        }
    }

    component DelayRow: Column {
        id: delayRow
        property ClockScreen screen
        property int index: 0
        property string name
        property string title
        width: parent.width
        spacing: 0

        Item {
            width: parent.width
            height: Theme.touch

            Text {
                anchors.left: parent.left
                anchors.right: valueText.left
                anchors.rightMargin: Theme.grid
                anchors.verticalCenter: parent.verticalCenter
                text: delayRow.title
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: Theme.bodySize
                elide: Text.ElideRight
            }
            Text {
                id: valueText
                objectName: delayRow.name + "Value"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: delayRow.screen.delayTexts[delayRow.index]
                textFormat: Text.PlainText
                color: Theme.accent
                font.pixelSize: Theme.bodySize
                font.bold: true
                // Its words may be "not read yet" or "on its way": a listener gets them too.
                Accessible.role: Accessible.StaticText
                Accessible.name: valueText.text
            }
        }

        VSlider {
            objectName: delayRow.name + "Slider"
            width: parent.width
            label: delayRow.title
            percent: delayRow.screen.percents[delayRow.index]
            value: delayRow.screen.delays[delayRow.index]
            minimumValue: 1
            maximumValue: 255
            unit: "s"
            onBegan: delayRow.screen.sliderBegan(delayRow.index)
            onChangedTo: p => delayRow.screen.sliderMoved(delayRow.index, p)
            onEnded: delayRow.screen.sliderEnded(delayRow.index)
        }

        Item {
            width: parent.width
            height: Theme.captionSize + Theme.grid

            Text {
                anchors.left: parent.left
                text: "1"
                textFormat: Text.PlainText
                color: Theme.textDim
                font.pixelSize: Theme.captionSize
            }
            Text {
                anchors.right: parent.right
                text: "255s"
                textFormat: Text.PlainText
                color: Theme.textDim
                font.pixelSize: Theme.captionSize
            }
        }
    }

    component SourceBox: RowLayout {
        id: sourceBox
        required property string name
        required property string label
        required property CheckModel check
        width: parent.width
        spacing: Theme.grid

        VCheck {
            objectName: sourceBox.name
            check: sourceBox.check
            label: sourceBox.label
        }
        // The box says these words to a screen reader; the label is not said twice.
        Text {
            Layout.fillWidth: true
            Accessible.ignored: true
            text: sourceBox.label
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: Theme.bodySize
            wrapMode: Text.Wrap
            TapHandler {
                onTapped: sourceBox.check.tap()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("setting_menu_list_2_title_in")
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.countdown
            onBack: root.screen.back()
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: content.implicitHeight + 2 * Theme.grid
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: content
                x: Theme.margin
                y: Theme.grid
                width: parent.width - 2 * Theme.margin
                spacing: Theme.grid

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: Theme.grid

                    ClockLabel {
                        objectName: "year"
                        spoken: root.screen.t("a11y_year")
                        onActivated: root.screen.openPicker(1)
                        text: root.screen.timeText_table[0]
                    }
                    ClockLabel {
                        objectName: "month"
                        spoken: root.screen.t("a11y_month")
                        onActivated: root.screen.openPicker(1)
                        text: root.screen.timeText_table[1]
                    }
                    ClockLabel {
                        objectName: "day"
                        spoken: root.screen.t("a11y_day")
                        onActivated: root.screen.openPicker(1)
                        text: root.screen.timeText_table[2]
                    }
                }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: Theme.grid

                    ClockLabel {
                        objectName: "hour"
                        spoken: root.screen.t("a11y_hour")
                        onActivated: root.screen.openPicker(2)
                        text: root.screen.timeText_table[3]
                    }
                    ClockLabel {
                        objectName: "minute"
                        spoken: root.screen.t("a11y_minute")
                        onActivated: root.screen.openPicker(2)
                        text: root.screen.timeText_table[4]
                    }
                    ClockLabel {
                        objectName: "second"
                        spoken: root.screen.t("a11y_second")
                        onActivated: root.screen.openPicker(2)
                        text: root.screen.timeText_table[5]
                    }
                    ClockLabel {
                        objectName: "ampm"
                        spoken: root.screen.t("a11y_ampm")
                        onActivated: root.screen.openPicker(2)
                        text: root.screen.timeText_table[6]
                    }
                }

                // How far the panel's clock is off, once it has answered: tells whether Send
                // is needed.
                VText {
                    objectName: "drift"
                    width: parent.width
                    visible: text !== ""
                    text: root.screen.drift
                    color: root.screen.clockOff ? Theme.home : Theme.textDim
                    font.bold: root.screen.clockOff
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                SourceBox {
                    name: "phoneTime"
                    label: root.screen.t("setting_menu_list_2_phoneTime")
                    check: root.screen.phoneCheck
                }

                SourceBox {
                    name: "relayTime"
                    visible: root.screen.relayOffered
                    label: root.screen.t("setting_menu_list_2_UTC")
                    check: root.screen.relayCheck
                }

                VRow {
                    objectName: "zone"
                    width: parent.width
                    visible: root.screen.relayOffered
                    touchable: root.screen.relayOffered
                    text: root.screen.textUTC + "  ▾"
                    // A choice that opens a list: a combo box named for what it picks.
                    role: Accessible.ComboBox
                    name: root.screen.t("setting_menu_list_2_setUTC") + " " + root.screen.textUTC
                    onActivated: root.screen.openPicker(3)
                }

                VButton {
                    objectName: "send"
                    width: parent.width
                    text: root.screen.t("send")
                    onBegan: root.screen.sendPressed()
                    onClicked: root.screen.sendReleased()
                }

                DelayRow {
                    screen: root.screen
                    index: 0
                    name: "exit"
                    title: root.screen.t("setting_menu_list_2_title_exit")
                }
                DelayRow {
                    screen: root.screen
                    index: 1
                    name: "entry"
                    title: root.screen.t("setting_menu_list_2_title_entry")
                }
                DelayRow {
                    screen: root.screen
                    index: 2
                    name: "alarm"
                    title: root.screen.t("setting_menu_list_2_title_alarm")
                }
            }
        }
    }
}
