import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property SignRegisterScreen screen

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
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.t("sign_register_title")
                color: Theme.text
                font.pixelSize: Theme.heroSize
                font.bold: true
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }

            VText {
                objectName: "subtitle"
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.grid
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.t("subscribe")
                color: Theme.textDim
                font.pixelSize: Theme.bodySize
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

            VTextField {
                objectName: "password2"
                Layout.fillWidth: true
                placeholderText: root.screen.t("password_again")
                echoMode: TextInput.Password
                text: root.screen.password2
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                onTextEdited: {
                    root.screen.password2 = text;
                    if (text !== root.screen.password2)
                        text = root.screen.password2;
                }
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
                objectName: "register"
                Layout.fillWidth: true
                Layout.topMargin: Theme.grid
                text: root.screen.t("registered")
                onClicked: root.screen.registered()
            }

            VButton {
                objectName: "login"
                Layout.fillWidth: true
                flat: true
                text: root.screen.t("login")
                onClicked: root.screen.login()
            }
        }
    }

    // While the request is out: dimmed, turning, and deaf to touches.
    Item {
        anchors.fill: parent
        visible: root.screen.waiting
        z: 10

        ModalFocus {}

        Rectangle {
            anchors.fill: parent
            color: Theme.scrim
            opacity: Theme.scrimOpacity
        }

        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
            hoverEnabled: true
            preventStealing: true
        }

        StillPicture {
            anchors.centerIn: parent
            width: Theme.touch + Theme.margin
            height: width
            source: "qrc:/Vigil/pic/loading.png"

            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: root.screen.waiting
            }
        }
    }
}
