import QtQuick
import QtQuick.Layouts
import Vigil

Rectangle {
    id: root

    required property EventListScreen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("event_title")
            backVisible: true
            onBack: root.screen.back()
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: Theme.grid
            bottomMargin: Theme.grid
            spacing: Theme.grid
            boundsBehavior: Flickable.DragOverBounds
            model: root.screen.rows

            // Dragged beyond the bottom end: the next page, if there is one.
            onVerticalOvershootChanged: {
                if (list.dragging && list.verticalOvershoot > Theme.touch)
                    root.screen.dragPastEnd();
            }

            delegate: Rectangle {
                id: row

                required property RowItem modelData

                objectName: modelData.id
                width: ListView.view.width - 2 * Theme.margin
                x: Theme.margin
                implicitHeight: Math.max(Theme.touch + Theme.grid, lines.implicitHeight + 2 * Theme.grid)
                radius: Theme.radius
                // Read notes are outlined, unread ones filled.
                color: row.modelData.marked ? "transparent" : Theme.accent
                border.width: 1
                border.color: Theme.accent

                ColumnLayout {
                    id: lines
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: Theme.margin
                    anchors.rightMargin: Theme.margin
                    spacing: Theme.grid / 2

                    VText {
                        Layout.fillWidth: true
                        text: row.modelData.text
                        color: row.modelData.marked ? Theme.accent : Theme.accentText
                        font.pixelSize: Theme.captionSize
                        elide: Text.ElideRight
                    }

                    VText {
                        Layout.fillWidth: true
                        text: row.modelData.detail
                        color: row.modelData.marked ? Theme.accent : Theme.accentText
                        font.pixelSize: Theme.bodySize
                        font.bold: !row.modelData.marked
                        // A long event wraps; the row grows with it.
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
