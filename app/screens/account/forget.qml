import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property ForgetScreen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("forget_title")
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

                VTextField {
                    objectName: "email"
                    Layout.fillWidth: true
                    placeholderText: root.screen.t("your_mail")
                    text: root.screen.email
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    onTextEdited: root.screen.email = text
                    onEditingFinished: focus = false
                }

                VButton {
                    objectName: "getCode"
                    Layout.fillWidth: true
                    primary: false
                    enabled: !root.screen.waiting
                    text: root.screen.waiting ? root.screen.t("waiting") : root.screen.t("verification_get")
                    onClicked: root.screen.getCode()
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    Layout.topMargin: Theme.grid
                    Layout.bottomMargin: Theme.grid
                    color: Theme.outline
                }

                VTextField {
                    objectName: "code"
                    Layout.fillWidth: true
                    placeholderText: root.screen.t("forget_verification")
                    text: root.screen.code
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    onTextEdited: root.screen.code = text
                    onEditingFinished: focus = false
                }

                VButton {
                    objectName: "submit"
                    Layout.fillWidth: true
                    enabled: !root.screen.waiting
                    text: root.screen.t("submit")
                    onClicked: root.screen.submit()
                }
            }
        }
    }
}
