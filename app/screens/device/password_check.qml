import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property PasswordCheckScreen screen

    color: Theme.background

    TapHandler {
        onTapped: root.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.grid * 2

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("device_menu_unbindDevice")
            backVisible: true
            backName: root.screen.t("a11y_back")
            onBack: root.screen.back()
        }

        VText {
            objectName: "hint"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            text: root.screen.t("confirm_password")
            color: Theme.textDim
            font.pixelSize: Theme.bodySize
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }

        VTextField {
            id: password
            objectName: "password"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            placeholderText: root.screen.t("password")
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        }

        VButton {
            objectName: "ok"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            enabled: !root.screen.waiting
            text: root.screen.waiting ? root.screen.t("waiting") : root.screen.t("ok")
            onClicked: {
                password.focus = false;
                root.screen.ok(password.text);
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
