import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property NewPasswordScreen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("device_menu_list_1_3_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            onBack: root.screen.back()
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: form.implicitHeight + Theme.grid * 4
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: form
                x: (parent.width - width) / 2
                y: Theme.grid * 3
                width: Math.min(root.width - 2 * Theme.margin * 1.5, Theme.formWidth)
                spacing: Theme.grid * 2

                VText {
                    objectName: "program"
                    Layout.fillWidth: true
                    Layout.bottomMargin: Theme.grid
                    text: root.screen.t("device_menu_list_1_3_program")
                    color: Theme.textDim
                    font.pixelSize: Theme.bodySize
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }

                // These two placeholders are the same in every language.
                VTextField {
                    objectName: "password"
                    Layout.fillWidth: true
                    placeholderText: "New password"
                    echoMode: TextInput.Password
                    text: root.screen.password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    onTextEdited: {
                        root.screen.password = text;
                        if (text !== root.screen.password)
                            text = root.screen.password;
                    }
                    onEditingFinished: focus = false
                }

                VTextField {
                    objectName: "password2"
                    Layout.fillWidth: true
                    placeholderText: "Enter new password again"
                    echoMode: TextInput.Password
                    text: root.screen.password2
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    onTextEdited: {
                        root.screen.password2 = text;
                        if (text !== root.screen.password2)
                            text = root.screen.password2;
                    }
                    onEditingFinished: focus = false
                }

                Text {
                    objectName: "limit"
                    Layout.fillWidth: true
                    text: root.screen.t("password_too_long")
                    textFormat: Text.PlainText
                    color: Theme.textDim
                    font.pixelSize: Theme.captionSize
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }

                VButton {
                    objectName: "ok"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.grid
                    enabled: !root.screen.waiting
                    text: root.screen.waiting ? root.screen.t("waiting") : "OK"
                    onClicked: root.screen.ok()
                }
            }
        }
    }
}
