import QtQuick
import QtQuick.Layouts
import Vigil

// The desktop's save dialog for a programming sheet: the folder it goes to, the file name, and why
// the last place chosen could not take the file. A phone shows its share sheet instead.
Rectangle {
    id: root

    required property ScreenObject screen
    required property FileSaver saver
    // Lies over the screen on purpose: what it covers is no layout fault.
    property bool coversScreen: true

    visible: root.saver.open
    color: Theme.background

    Keys.onEscapePressed: root.saver.cancel()

    // The saver's reason in the user's language (FileSaver.Problem order).
    function reason(problem: int, detail: string): string {
        const keys = ["", "export_noName", "export_isFolder", "export_noFolder", "export_notWritten"];
        if (problem <= 0 || problem >= keys.length)
            return "";
        const words = root.screen.t(keys[problem]);
        return detail === "" ? words : words.arg(detail);
    }

    ModalFocus {
        name: root.screen.t("sheet_save_title")
    }

    // Touches stay with the dialog, not with the list below it.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
        preventStealing: true
    }

    onVisibleChanged: {
        if (root.visible)
            fileName.text = root.saver.suggestedName;
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.margin
        anchors.topMargin: Theme.grid * 3
        spacing: Theme.grid * 2

        VText {
            objectName: "saveTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.screen.t("sheet_save_title")
            color: Theme.text
            font.pixelSize: Theme.titleSize
            font.bold: true
            wrapMode: Text.Wrap
        }

        VText {
            Layout.fillWidth: true
            text: root.screen.t("export_folder")
            color: Theme.textDim
            font.pixelSize: Theme.captionSize
        }

        VText {
            objectName: "saveFolder"
            Layout.fillWidth: true
            text: root.saver.folder
            color: Theme.text
            font.pixelSize: Theme.bodySize
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 3
            elide: Text.ElideLeft
        }

        VText {
            Layout.fillWidth: true
            text: root.screen.t("export_name")
            color: Theme.textDim
            font.pixelSize: Theme.captionSize
        }

        VTextField {
            id: fileName
            objectName: "saveName"
            Layout.fillWidth: true
            label: root.screen.t("export_name")
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        }

        VText {
            objectName: "saveError"
            Layout.fillWidth: true
            visible: root.saver.error !== ""
            text: root.screen.t("sheet_not_saved") + "\n" + root.reason(root.saver.problem, root.saver.problemDetail)
            color: Theme.danger
            font.pixelSize: Theme.captionSize
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.grid

            VButton {
                objectName: "saveCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                primary: false
                text: root.screen.t("cancel")
                onClicked: root.saver.cancel()
            }

            VButton {
                objectName: "saveOk"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.screen.t("save")
                onClicked: root.saver.saveTo(fileName.text)
            }
        }
    }
}
