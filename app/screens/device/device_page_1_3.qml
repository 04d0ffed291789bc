import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property DevicePage13Screen screen

    color: Theme.background

    TapHandler {
        onTapped: root.forceActiveFocus()
    }

    Connections {
        target: root.screen
        function onKeyboardAway() {
            root.forceActiveFocus();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.grid * 2

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("device_menu_list_1_3_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            onBack: root.screen.back()
        }

        VText {
            objectName: "program"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            text: root.screen.t("device_menu_list_1_3_program")
            color: Theme.textDim
            font.pixelSize: Theme.bodySize
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }

        VTextField {
            id: current
            objectName: "current"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            placeholderText: root.screen.t("current_password")
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            onTextEdited: {
                const kept = root.screen.keep(current.text);
                if (kept !== current.text)
                    current.text = kept;
            }
        }

        VTextField {
            id: fresh
            objectName: "new"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            placeholderText: root.screen.t("new_password")
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            onTextEdited: {
                const kept = root.screen.keep(fresh.text);
                if (kept !== fresh.text)
                    fresh.text = kept;
            }
        }

        VTextField {
            id: confirm
            objectName: "confirm"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            placeholderText: root.screen.t("confirm_password")
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            onTextEdited: {
                const kept = root.screen.keep(confirm.text);
                if (kept !== confirm.text)
                    confirm.text = kept;
            }
        }

        VText {
            objectName: "rule"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            text: root.screen.t("password_too_short") + " " + root.screen.t("password_too_long")
            textFormat: Text.PlainText
            color: Theme.textDim
            font.pixelSize: Theme.captionSize
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }

        VButton {
            objectName: "ok"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            enabled: !root.screen.waiting
            text: root.screen.waiting ? root.screen.t("waiting") : "OK"
            onClicked: {
                root.forceActiveFocus();
                root.screen.ok(current.text, fresh.text, confirm.text);
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
