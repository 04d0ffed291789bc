import QtQuick
import Vigil

// The desktop's save dialog for a programming sheet: the folder it goes to, the file name, and why
// the last place chosen could not take the file. A phone shows its share sheet instead.
VFileDialog {
    id: root

    required property ScreenObject screen
    required property FileSaver saver

    file: root.saver
    objectPrefix: "save"
    title: root.screen.t("sheet_save_title")
    folderLabel: root.screen.t("export_folder")
    nameLabel: root.screen.t("export_name")
    failedText: root.screen.t("sheet_not_saved")
    cancelText: root.screen.t("cancel")
    okText: root.screen.t("save")
    // FileSaver.Problem order.
    reasons: ["", root.screen.t("export_noName"), root.screen.t("export_isFolder"), root.screen.t("export_noFolder"), root.screen.t("export_notWritten")]
    initialName: root.saver.suggestedName
}
