import QtQuick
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
        contentHeight: form.height + Theme.grid * 4
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // A column and anchors, not layouts: the way to the main menu loads no layout library.
        Column {
            id: form
            x: (parent.width - width) / 2
            width: Math.min(root.width - 2 * Theme.margin * 1.5, Theme.formWidth)
            topPadding: Theme.grid * 3
            spacing: Theme.grid * 2

            StillPicture {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Theme.touch * 2
                height: Theme.touch * 2
                source: "qrc:/Vigil/pic/logo.png"
            }

            VText {
                objectName: "title"
                width: parent.width
                bottomPadding: Theme.grid * 2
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
                width: parent.width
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
                width: parent.width
                placeholderText: root.screen.t("your_mail")
                text: root.screen.email
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                onTextEdited: root.screen.email = text
            }

            VTextField {
                objectName: "password"
                width: parent.width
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
            Item {
                width: parent.width
                height: Math.max(savePW.height, savePWLabel.height)

                VCheck {
                    id: savePW
                    objectName: "savePW"
                    anchors.verticalCenter: parent.verticalCenter
                    check: root.screen.savePW
                    label: savePWLabel.text
                }

                // The box says these words to a screen reader; the label is not said twice.
                VText {
                    id: savePWLabel
                    objectName: "savePWLabel"
                    anchors.left: savePW.right
                    anchors.leftMargin: Theme.grid
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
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
                width: parent.width
                text: root.screen.t("sign_in")
                onClicked: root.screen.signIn()
            }

            VButton {
                objectName: "accounts"
                width: parent.width
                visible: root.screen.accountsShown
                primary: false
                text: root.screen.t("_account")
                onClicked: root.screen.openAccounts()
            }

            VButton {
                objectName: "forget"
                width: parent.width
                flat: true
                text: root.screen.forgetLabel
                onClicked: root.screen.openForget()
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.outline
            }

            VButton {
                objectName: "register"
                width: parent.width
                primary: false
                text: root.screen.t("subscribe")
                onClicked: root.screen.openRegister()
            }
        }
    }
}
