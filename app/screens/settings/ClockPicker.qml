import QtQuick
import QtQuick.Layouts
import Vigil

// The date and time pickers of the clock screen: three wheels under their headers, and OK.
Rectangle {
    id: root

    required property ClockPickerScreen screen

    color: Theme.background

    component WheelColumn: Column {
        id: column
        required property PickerWheelModel wheel
        required property string name
        property string header
        property string spoken
        spacing: Theme.grid

        Text {
            visible: column.header !== ""
            width: column.wheel.width
            horizontalAlignment: Text.AlignHCenter
            text: column.header
            textFormat: Text.PlainText
            color: Theme.textDim
            font.pixelSize: Theme.bodySize
        }

        VPickerWheel {
            objectName: column.name
            wheel: column.wheel
            label: column.header
            spokenAs: column.spoken
        }
    }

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

        // Scrolls where the window is too low for it (a small phone, a phone on its side).
        VScroller {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: page.height

            ColumnLayout {
                id: page
                width: scroller.width
                height: Math.max(implicitHeight, scroller.height)
                spacing: Theme.margin

                Row {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: Theme.grid
                    // Three wide wheels are drawn smaller on a narrow phone rather than cut.
                    scale: Math.min(1, (scroller.width - 2 * Theme.margin) / implicitWidth)

                    WheelColumn {
                        wheel: root.screen.wheel1
                        name: "wheel1"
                        header: root.screen.headers.length > 0 ? root.screen.headers[0] : ""
                        spoken: root.screen.spoken.length > 0 ? root.screen.spoken[0] : ""
                    }
                    WheelColumn {
                        wheel: root.screen.wheel2
                        name: "wheel2"
                        header: root.screen.headers.length > 1 ? root.screen.headers[1] : ""
                        spoken: root.screen.spoken.length > 1 ? root.screen.spoken[1] : ""
                    }
                    WheelColumn {
                        wheel: root.screen.wheel3
                        name: "wheel3"
                        header: root.screen.headers.length > 2 ? root.screen.headers[2] : ""
                        spoken: root.screen.spoken.length > 2 ? root.screen.spoken[2] : ""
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
    }
}
