import QtQuick
import QtQuick.Layouts
import Vigil

// The time zone picker of the clock screen: one wheel beside its lead text, and OK.
Rectangle {
    id: root

    required property ClockPickerScreen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.margin

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.title
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.countdown
            onBack: root.screen.back()
        }

        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: Theme.grid

            Text {
                height: root.screen.wheel1.height
                verticalAlignment: Text.AlignVCenter
                text: root.screen.lead
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: Theme.heroSize
            }

            VPickerWheel {
                objectName: "wheel1"
                wheel: root.screen.wheel1
                label: root.screen.lead
                spokenAs: root.screen.spoken.length > 0 ? root.screen.spoken[0] : ""
            }
        }

        VButton {
            objectName: "ok"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Theme.formWidth / 2
            text: "OK"
            onClicked: root.screen.ok()
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
