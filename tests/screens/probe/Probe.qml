import QtQuick
import QtQuick.Controls.Basic

// A small screen for the host's own tests.
Rectangle {
    id: root
    property QtObject screen
    color: "#101010"

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            objectName: "title"
            text: root.screen ? root.screen.name : ""
            color: "white"
            textFormat: Text.PlainText
        }
        Button {
            objectName: "press"
            text: "Press"
            onClicked: root.screen.press()
        }
        TextField {
            objectName: "field"
            width: 200
            maximumLength: 6
            Accessible.name: "Code"
        }
        TextField {
            objectName: "secret"
            width: 200
            echoMode: TextInput.Password
        }
    }
}
