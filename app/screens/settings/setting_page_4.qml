import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property SettingPage4Screen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("setting_menu_list_4_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.countdown
            onBack: root.screen.back()
        }

        // Scrolls where the window is too low for it (a small phone, a phone on its side).
        VScroller {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: page.height

            ColumnLayout {
                id: page
                width: scroller.width
                height: Math.max(implicitHeight, scroller.height)
                spacing: 0

                Repeater {
                    model: root.screen.rows

                    Rectangle {
                        id: row
                        required property int index
                        required property RowItem modelData
                        readonly property int slot: index + 1
                        Layout.fillWidth: true
                        implicitHeight: Theme.touch + Theme.grid
                        color: Theme.surface

                        VText {
                            id: slotLabel
                            anchors.left: parent.left
                            anchors.leftMargin: Theme.margin
                            anchors.verticalCenter: parent.verticalCenter
                            width: Theme.touch / 2
                            text: row.slot
                            color: Theme.textDim
                            font.pixelSize: Theme.bodySize
                            font.bold: true
                        }

                        VText {
                            objectName: "number" + row.slot
                            anchors.left: slotLabel.right
                            anchors.leftMargin: Theme.grid
                            anchors.right: editButton.left
                            anchors.rightMargin: Theme.grid
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.text
                            color: Theme.text
                            font.pixelSize: Theme.bodySize
                            elide: Text.ElideRight
                        }

                        VTouchable {
                            id: editButton
                            objectName: "edit" + row.slot
                            name: row.modelData.detail
                            onActivated: row.modelData.activate()
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.grid
                            anchors.verticalCenter: parent.verticalCenter
                            width: Theme.touch
                            height: Theme.touch

                            StillPicture {
                                anchors.centerIn: parent
                                width: Theme.touch / 2
                                height: width
                                source: "qrc:/Vigil/pic/icon_phone.png"
                            }

                            TapHandler {
                                onTapped: row.modelData.activate()
                            }
                        }

                        Rectangle {
                            anchors.bottom: parent.bottom
                            anchors.left: parent.left
                            anchors.leftMargin: Theme.margin
                            anchors.right: parent.right
                            height: 1
                            color: Theme.outline
                        }
                    }
                }

                Item {
                    Layout.fillHeight: true
                }
            }
        }
    }

    // The editor: a panel over the dimmed screen; a touch outside the panel cancels.
    Rectangle {
        id: editor
        // It lies over the rows on purpose.
        readonly property bool coversScreen: true
        anchors.fill: parent
        visible: root.screen.editing > 0
        color: Qt.rgba(Theme.scrim.r, Theme.scrim.g, Theme.scrim.b, Theme.scrimOpacity)

        Keys.onEscapePressed: root.screen.editorCancel()

        ModalFocus {
            name: root.screen.t("setting_menu_list_4_enter")
        }

        onVisibleChanged: {
            if (visible) {
                field.text = root.screen.numbers[root.screen.editing - 1] ?? "";
                field.forceActiveFocus();
            } else {
                field.focus = false;
            }
        }

        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
            onClicked: root.screen.editorCancel()
        }

        Rectangle {
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.margin, Theme.formWidth)
            height: panel.implicitHeight + 2 * Theme.margin
            radius: Theme.radius
            color: Theme.surfaceRaised

            // Touches on the panel itself do not close it.
            MouseArea {
                anchors.fill: parent
                Accessible.ignored: true
            }

            ColumnLayout {
                id: panel
                anchors.fill: parent
                anchors.margins: Theme.margin
                spacing: Theme.grid * 2

                VText {
                    Layout.fillWidth: true
                    text: root.screen.t("setting_menu_list_4_enter") + " : "
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                    wrapMode: Text.Wrap
                }

                VTextField {
                    id: field
                    objectName: "field"
                    Layout.fillWidth: true
                    label: root.screen.t("setting_menu_list_4_enter")
                    placeholderText: "Ex: 09xxxxxxxx"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    onTextEdited: {
                        const kept = root.screen.keep(field.text);
                        if (kept !== field.text)
                            field.text = kept;
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.grid * 2

                    VButton {
                        objectName: "editorCancel"
                        Layout.fillWidth: true
                        primary: false
                        text: root.screen.t("cancel")
                        onClicked: root.screen.editorCancel()
                    }
                    VButton {
                        objectName: "editorOk"
                        Layout.fillWidth: true
                        text: "OK"
                        onClicked: root.screen.editorOk(field.text)
                    }
                }
            }
        }
    }
}
