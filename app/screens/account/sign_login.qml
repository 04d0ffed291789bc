import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property SignLoginScreen screen

    color: Theme.background

    VText {
        objectName: "version"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.margin
        text: root.screen.version
        color: Theme.textDim
        font.pixelSize: Theme.captionSize
        elide: Text.ElideRight
    }

    Flickable {
        anchors.fill: parent
        anchors.topMargin: Theme.grid * 5
        contentHeight: form.implicitHeight + Theme.grid * 4
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: form
            x: (parent.width - width) / 2
            width: Math.min(root.width - 2 * Theme.margin * 1.5, Theme.formWidth)
            spacing: Theme.grid * 2

            StillPicture {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: Theme.grid * 3
                Layout.preferredWidth: Theme.touch * 2
                Layout.preferredHeight: Theme.touch * 2
                source: "qrc:/Vigil/pic/logo.png"
            }

            VText {
                objectName: "title"
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.grid * 2
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.t("sign_register_title")
                color: Theme.text
                font.pixelSize: Theme.heroSize
                font.bold: true
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }

            // A word of success from the screen before (binding, leaving, a new password).
            Text {
                objectName: "note"
                Layout.fillWidth: true
                visible: root.screen.note !== ""
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.note
                textFormat: Text.PlainText
                color: Theme.disarmed
                font.pixelSize: Theme.bodySize
                font.bold: true
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }

            VTextField {
                objectName: "email"
                Layout.fillWidth: true
                placeholderText: root.screen.t("your_mail")
                text: root.screen.email
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                onTextEdited: root.screen.email = text
            }

            VTextField {
                objectName: "password"
                Layout.fillWidth: true
                placeholderText: root.screen.t("password")
                echoMode: TextInput.Password
                text: root.screen.password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                onTextEdited: {
                    root.screen.password = text;
                    if (text !== root.screen.password)
                        text = root.screen.password;
                }
            }

            // The box and its label; the label passes its taps on to the box.
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.grid

                VCheck {
                    objectName: "savePW"
                    check: root.screen.savePW
                    label: savePWLabel.text
                }

                // The box says these words to a screen reader; the label is not said twice.
                VText {
                    id: savePWLabel
                    objectName: "savePWLabel"
                    Layout.fillWidth: true
                    Accessible.ignored: true
                    text: root.screen.t("sign_login_savePW")
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight

                    TapHandler {
                        onTapped: root.screen.savePW.tap()
                    }
                }
            }

            VButton {
                objectName: "signIn"
                Layout.fillWidth: true
                text: root.screen.t("sign_in")
                onClicked: root.screen.signIn()
            }

            VButton {
                objectName: "accounts"
                Layout.fillWidth: true
                visible: root.screen.accountsShown
                primary: false
                text: root.screen.t("_account")
                onClicked: root.screen.openAccounts()
            }

            VButton {
                objectName: "forget"
                Layout.fillWidth: true
                flat: true
                text: root.screen.forgetLabel
                onClicked: root.screen.openForget()
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.outline
            }

            VButton {
                objectName: "register"
                Layout.fillWidth: true
                primary: false
                text: root.screen.t("subscribe")
                onClicked: root.screen.openRegister()
            }
        }
    }
}
