import QtQuick
import QtQuick.Layouts

// The desktop's own file dialog over a screen: the folder, the file name, and why the last one
// chosen would not do. `file` is the app's file saver or file picker (both have open, folder,
// error, problem, problemDetail and cancel()); `opens` says which of saveTo() and openFrom() the
// OK button calls. The texts come in the user's language; `reasons` is indexed by the file
// object's Problem values, and `objectPrefix` names the parts for automation ("save", "open").
Rectangle {
    id: root

    required property var file
    property bool opens: false
    property string objectPrefix: "save"
    property string title
    property string folderLabel
    property string nameLabel
    // The line above the reason, "" for none.
    property string failedText
    property string cancelText
    property string okText
    property var reasons: []
    property string initialName
    // Lies over the screen on purpose: what it covers is no layout fault.
    property bool coversScreen: true

    visible: root.file.open
    color: Theme.background

    Keys.onEscapePressed: root.file.cancel()

    function reason(problem: int, detail: string): string {
        if (problem <= 0 || problem >= root.reasons.length)
            return "";
        const words = root.reasons[problem];
        return detail === "" ? words : words.arg(detail);
    }

    ModalFocus {
        name: root.title
    }

    // Touches stay with the dialog, not with the screen below it.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
        preventStealing: true
    }

    onVisibleChanged: {
        if (root.visible)
            fileName.text = root.initialName;
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.margin
        anchors.topMargin: Theme.grid * 3
        spacing: Theme.grid * 2

        VText {
            objectName: root.objectPrefix + "Title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            color: Theme.text
            font.pixelSize: Theme.titleSize
            font.bold: true
            wrapMode: Text.Wrap
        }

        VText {
            Layout.fillWidth: true
            text: root.folderLabel
            color: Theme.textDim
            font.pixelSize: Theme.captionSize
        }

        VText {
            objectName: root.objectPrefix + "Folder"
            Layout.fillWidth: true
            text: root.file.folder
            color: Theme.text
            font.pixelSize: Theme.bodySize
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 3
            elide: Text.ElideLeft
        }

        VText {
            Layout.fillWidth: true
            text: root.nameLabel
            color: Theme.textDim
            font.pixelSize: Theme.captionSize
        }

        VTextField {
            id: fileName
            objectName: root.objectPrefix + "Name"
            Layout.fillWidth: true
            label: root.nameLabel
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        }

        VText {
            objectName: root.objectPrefix + "Error"
            Layout.fillWidth: true
            visible: root.file.error !== ""
            text: (root.failedText === "" ? "" : root.failedText + "\n") + root.reason(root.file.problem, root.file.problemDetail)
            color: Theme.danger
            font.pixelSize: Theme.captionSize
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.grid

            VButton {
                objectName: root.objectPrefix + "Cancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                primary: false
                text: root.cancelText
                onClicked: root.file.cancel()
            }

            VButton {
                objectName: root.objectPrefix + "Ok"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.okText
                onClicked: root.opens ? root.file.openFrom(fileName.text) : root.file.saveTo(fileName.text)
            }
        }
    }
}
