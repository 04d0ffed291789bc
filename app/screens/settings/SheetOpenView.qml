import QtQuick
import Vigil

// The desktop's open dialog for a programming sheet: the folder it looks in, the file name, and
// why the last file named could not be read. A phone shows its document picker instead.
VFileDialog {
    id: root

    required property ScreenObject screen
    required property FilePicker picker

    file: root.picker
    opens: true
    objectPrefix: "open"
    title: root.screen.t("sheet_open_title")
    folderLabel: root.screen.t("export_folder")
    nameLabel: root.screen.t("export_name")
    cancelText: root.screen.t("cancel")
    okText: root.screen.t("sheet_open")
    // FilePicker.Problem order.
    reasons: ["", root.screen.t("export_noName"), root.screen.t("export_isFolder"), root.screen.t("sheet_open_noFile"), root.screen.t("sheet_open_notRead")]
}
