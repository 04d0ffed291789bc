import QtQuick
import Vigil

// The panel of the nickname dialog of a sensor page (setting_page_8_zone.qml), made while the
// dialog is open; its width comes from the dialog.
Rectangle {
    id: dialogPanel

    required property ZoneActionPage screen

    height: dialogColumn.implicitHeight + 2 * Theme.margin
    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.outline

    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
    }

    Column {
        id: dialogColumn
        anchors.fill: parent
        anchors.margins: Theme.margin
        spacing: Theme.margin

        Text {
            objectName: "nickLabel"
            width: parent.width
            text: dialogPanel.screen.nickLabel
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: Theme.bodySize
        }

        VTextField {
            id: field
            objectName: "field"
            width: parent.width
            label: dialogPanel.screen.nickLabel
            maximumLength: dialogPanel.screen.nickMax
            onTextEdited: {
                const kept = dialogPanel.screen.keep(field.text);
                if (kept !== field.text)
                    field.text = kept;
            }
            onAccepted: field.focus = false
            onEditingFinished: field.focus = false
            // Each opening starts from the slot's current name.
            Component.onCompleted: field.text = dialogPanel.screen.nickText
        }

        Row {
            width: parent.width
            spacing: Theme.margin

            VButton {
                objectName: "nickOk"
                width: (parent.width - Theme.margin) / 2
                text: "OK"
                onClicked: {
                    field.focus = false;
                    dialogPanel.screen.nickOk(field.text);
                }
            }

            VButton {
                objectName: "nickCancel"
                width: (parent.width - Theme.margin) / 2
                primary: false
                text: "Cancel"
                onClicked: {
                    field.focus = false;
                    dialogPanel.screen.nickCancel();
                }
            }
        }
    }
}
