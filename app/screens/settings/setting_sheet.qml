import QtQuick
import QtQuick.Layouts
import Vigil

// The programming sheet: the panel's settings grouped like the menu, then the preview of an apply
// and its report. Every value and name here came from the panel or a file: plain text only.
Rectangle {
    id: root

    required property SheetScreen screen

    readonly property bool onSheet: root.screen.phase === "sheet"
    readonly property bool onPreview: root.screen.phase === "preview"
    readonly property bool onReport: root.screen.phase === "report"
    readonly property bool working: root.screen.phase === "reading" || root.screen.phase === "applying"

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !root.screen.saver.open && !root.screen.picker.open

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("sheet_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.countdown
            onBack: root.screen.back()
        }

        VText {
            objectName: "sheetProgress"
            Layout.fillWidth: true
            Layout.margins: Theme.margin
            visible: root.working
            text: root.screen.progressText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        // The sheet's controls.
        GridLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.margin
            visible: root.onSheet
            columns: 2
            columnSpacing: Theme.grid
            rowSpacing: Theme.grid

            VButton {
                objectName: "sheetSave"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                primary: false
                text: root.screen.t("sheet_save")
                onClicked: root.screen.save()
            }
            VButton {
                objectName: "sheetLoad"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                primary: false
                text: root.screen.t("sheet_load")
                onClicked: root.screen.load()
            }
            VButton {
                objectName: "sheetApply"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: root.screen.canApply
                text: root.screen.t("sheet_apply")
                // Greyed out until a sheet is loaded: a screen reader hears why.
                Accessible.description: root.screen.canApply ? "" : root.screen.t("a11y_why_loadFirst")
                onClicked: root.screen.apply()
            }
            VButton {
                objectName: "sheetUndo"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                visible: root.screen.undoOffered
                primary: false
                text: root.screen.t("sheet_undo")
                onClicked: root.screen.undo()
            }
            VButton {
                objectName: "sheetRead"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                primary: false
                text: root.screen.t("sheet_read")
                onClicked: root.screen.readAgain()
            }
        }

        VText {
            objectName: "sheetLoaded"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            visible: root.onSheet && text !== ""
            text: root.screen.loadedText
            color: Theme.textDim
            font.pixelSize: Theme.captionSize
            wrapMode: Text.Wrap
        }

        // The preview's and the report's heading.
        VText {
            objectName: "sheetHeading"
            Layout.fillWidth: true
            Layout.margins: Theme.margin
            visible: !root.onSheet && root.screen.phase !== "reading"
            text: root.onReport ? root.screen.reportSummary
                : root.screen.changes.length === 0 ? root.screen.t("sheet_nothing")
                : root.screen.t(root.screen.undoing ? "sheet_undo_preview" : "sheet_preview")
            font.bold: true
            wrapMode: Text.Wrap
        }

        VText {
            objectName: "sheetHeld"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            visible: text !== ""
            text: root.screen.heldText
            color: Theme.textDim
            font.pixelSize: Theme.captionSize
            wrapMode: Text.Wrap
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: lines.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: lines
                width: parent.width

                // The sheet as read, group by group.
                Repeater {
                    model: root.onSheet || root.screen.phase === "reading" ? root.screen.groups : []

                    Column {
                        id: group
                        required property var modelData
                        width: parent?.width ?? 0

                        RowLayout {
                            width: parent.width
                            height: Math.max(Theme.touch, implicitHeight)

                            VText {
                                Layout.fillWidth: true
                                Layout.leftMargin: Theme.margin
                                text: group.modelData.title
                                font.bold: true
                                wrapMode: Text.Wrap
                            }
                            VText {
                                Layout.rightMargin: Theme.margin
                                text: group.modelData.readAt
                                color: Theme.textDim
                                font.pixelSize: Theme.captionSize
                            }
                        }

                        Repeater {
                            model: group.modelData.rows

                            RowLayout {
                                id: line
                                required property var modelData
                                objectName: "sheet_" + line.modelData.name
                                width: parent?.width ?? 0
                                spacing: Theme.grid

                                VText {
                                    Layout.fillWidth: true
                                    Layout.leftMargin: Theme.margin * 2
                                    text: line.modelData.label
                                    color: Theme.textDim
                                    wrapMode: Text.Wrap
                                }
                                VText {
                                    Layout.maximumWidth: line.width / 2
                                    Layout.rightMargin: Theme.margin
                                    text: line.modelData.value
                                    color: line.modelData.read ? Theme.text : Theme.textDim
                                    font.italic: !line.modelData.read
                                    horizontalAlignment: Text.AlignRight
                                    // Between words where it can ("Détecteur de mouvement"), inside
                                    // one only where it must (a long phone number).
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }

                // The preview, the writes on their way, and the report: setting by setting.
                Repeater {
                    model: root.onReport ? root.screen.report : root.onSheet || root.screen.phase === "reading" ? [] : root.screen.changes

                    ColumnLayout {
                        id: change
                        required property var modelData
                        objectName: "change_" + change.modelData.name
                        width: parent?.width ?? 0
                        spacing: 0

                        VText {
                            Layout.fillWidth: true
                            Layout.leftMargin: Theme.margin
                            Layout.rightMargin: Theme.margin
                            Layout.topMargin: Theme.grid
                            text: change.modelData.label
                            wrapMode: Text.Wrap
                        }
                        VText {
                            Layout.fillWidth: true
                            Layout.leftMargin: Theme.margin * 2
                            Layout.rightMargin: Theme.margin
                            text: change.modelData.from + " \u2192 " + change.modelData.to
                            color: Theme.textDim
                            wrapMode: Text.Wrap
                        }
                        VText {
                            objectName: "outcome_" + change.modelData.name
                            Layout.fillWidth: true
                            Layout.leftMargin: Theme.margin * 2
                            Layout.rightMargin: Theme.margin
                            // Only the report's rows say how they ended.
                            visible: text !== ""
                            text: change.modelData.outcomeText ?? ""
                            color: change.modelData.outcome === "written" ? Theme.disarmed
                                : change.modelData.outcome === "failed" ? Theme.danger : Theme.textDim
                            font.pixelSize: Theme.captionSize
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.margin
            visible: root.onPreview || root.onReport
            spacing: Theme.grid

            VButton {
                objectName: "sheetCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                visible: root.onPreview
                primary: false
                text: root.screen.t("cancel")
                onClicked: root.screen.dismiss()
            }
            VButton {
                objectName: "sheetConfirm"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                visible: root.onPreview && root.screen.changes.length > 0
                text: root.screen.t("sheet_confirm")
                onClicked: root.screen.confirm()
            }
            VButton {
                objectName: "sheetDone"
                Layout.fillWidth: true
                visible: root.onReport
                text: root.screen.t("ok")
                onClicked: root.screen.dismiss()
            }
        }
    }

    Loader {
        id: saveView
        anchors.fill: parent
        Component.onCompleted: saveView.setSource("qrc:/Vigil/screens/SheetSaveView.qml", {
            "screen": root.screen,
            "saver": root.screen.saver
        })
    }

    Loader {
        id: openView
        anchors.fill: parent
        Component.onCompleted: openView.setSource("qrc:/Vigil/screens/SheetOpenView.qml", {
            "screen": root.screen,
            "picker": root.screen.picker
        })
    }
}
