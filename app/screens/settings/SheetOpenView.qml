import QtQuick
import QtQuick.Layouts
import Vigil

// The desktop's open dialog for a programming sheet: the folder it looks in, the file name, and
// why the last file named could not be read. A phone shows its document picker instead.
Rectangle {
    id: root

    required property ScreenObject screen
    required property FilePicker picker
    // Lies over the screen on purpose: what it covers is no layout fault.
    property bool coversScreen: true

    visible: root.picker.open
    color: Theme.background

    Keys.onEscapePressed: root.picker.cancel()

    // The picker's reason in the user's language (FilePicker.Problem order).
    function reason(problem: int, detail: string): string {
        const keys = ["", "export_noName", "export_isFolder", "sheet_open_noFile", "sheet_open_notRead"];
        if (problem <= 0 || problem >= keys.length)
            return "";
        const words = root.screen.t(keys[problem]);
        return detail === "" ? words : words.arg(detail);
    }

    ModalFocus {
        name: root.screen.t("sheet_open_title")
    }

    // Touches stay with the dialog, not with the sheet below it.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
        preventStealing: true
    }

    onVisibleChanged: {
        if (root.visible)
            fileName.text = "";
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.margin
        anchors.topMargin: Theme.grid * 3
        spacing: Theme.grid * 2

        VText {
            objectName: "openTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.screen.t("sheet_open_title")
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
            objectName: "openFolder"
            Layout.fillWidth: true
            text: root.picker.folder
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
            objectName: "openName"
            Layout.fillWidth: true
            label: root.screen.t("export_name")
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        }

        VText {
            objectName: "openError"
            Layout.fillWidth: true
            visible: root.picker.error !== ""
            text: root.reason(root.picker.problem, root.picker.problemDetail)
            color: Theme.danger
            font.pixelSize: Theme.captionSize
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.grid

            VButton {
                objectName: "openCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                primary: false
                text: root.screen.t("cancel")
                onClicked: root.picker.cancel()
            }

            VButton {
                objectName: "openOk"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.screen.t("sheet_open")
                onClicked: root.picker.openFrom(fileName.text)
            }
        }
    }
}
