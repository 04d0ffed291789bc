import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property CodeCheckScreen screen

    color: Theme.background

    // Touching the background takes the keyboard away.
    TapHandler {
        onTapped: root.forceActiveFocus()
    }

    Component.onCompleted: root.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.grid * 2

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("codeCheck_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            onBack: root.screen.back()
        }

        VText {
            objectName: "confirm"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            text: root.screen.t("codeCheck_confirm")
            color: Theme.text
            font.pixelSize: Theme.bodySize
            wrapMode: Text.Wrap
        }

        VText {
            objectName: "tip"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            text: root.screen.t("codeCheck_tip")
            color: Theme.textDim
            font.pixelSize: Theme.captionSize
            wrapMode: Text.Wrap
        }

        VTextField {
            id: code
            objectName: "code"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            placeholderText: root.screen.t("program_code")
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData
            onTextEdited: {
                const kept = root.screen.keep(code.text);
                if (kept !== code.text)
                    code.text = kept;
            }
            onAccepted: root.forceActiveFocus()
        }

        VButton {
            objectName: "ok"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            text: root.screen.t("ok")
            onClicked: {
                root.forceActiveFocus();
                root.screen.ok(code.text);
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin * 3
            Layout.rightMargin: Theme.margin * 3
            spacing: Theme.grid

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.outline
            }
            VText {
                objectName: "or"
                text: root.screen.t("_or")
                color: Theme.textDim
                font.pixelSize: Theme.captionSize
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.outline
            }
        }

        VButton {
            objectName: "skipRead"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            primary: false
            text: root.screen.t("skip_read")
            onClicked: {
                root.forceActiveFocus();
                root.screen.skipRead();
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
