import QtQuick
import QtQuick.Layouts
import Vigil

// The open alert's layer: a dimmed backdrop that takes every touch and the card with its title,
// text and buttons. Its texts may come from a server: plain text only.
Item {
    id: root

    required property Alerts alerts

    ModalFocus {
        initial: firstButton
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        opacity: 0.6
    }

    MouseArea {
        objectName: "alertBackdrop"
        anchors.fill: parent
        Accessible.ignored: true
        hoverEnabled: true
        preventStealing: true
    }

    Rectangle {
        id: card
        objectName: "alert"
        anchors.centerIn: parent
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.alerts.title
        Accessible.description: root.alerts.text
        width: Math.min(parent.width - 2 * Theme.margin * 2, 340)
        height: column.implicitHeight + 2 * Theme.margin
        radius: Theme.radius * 1.4
        color: Theme.surfaceRaised
        border.color: Theme.outline

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: Theme.margin
            spacing: Theme.grid * 1.5

            VText {
                objectName: "alertTitle"
                Layout.fillWidth: true
                text: root.alerts.title
                color: Theme.text
                font.pixelSize: Theme.bodySize + 2
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            VText {
                objectName: "alertText"
                Layout.fillWidth: true
                Layout.maximumHeight: root.height * 0.6
                text: root.alerts.text
                color: Theme.textDim
                font.pixelSize: Theme.bodySize
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.grid

                // An alert has one or two buttons; the first is the one that acts.
                VButton {
                    id: firstButton
                    objectName: "alertButton0"
                    Layout.fillWidth: true
                    text: root.alerts.buttons.length > 0 ? root.alerts.buttons[0] : ""
                    onClicked: root.alerts.answer(0)
                }

                VButton {
                    objectName: "alertButton1"
                    Layout.fillWidth: true
                    visible: root.alerts.buttons.length > 1
                    primary: false
                    text: root.alerts.buttons.length > 1 ? root.alerts.buttons[1] : ""
                    onClicked: root.alerts.answer(1)
                }
            }
        }
    }
}
