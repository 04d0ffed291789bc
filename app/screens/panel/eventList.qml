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
        // Under the save dialog nothing of the list is there to touch.
        visible: !root.screen.saver.open

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.t("event_title")
            backVisible: true
            backName: root.screen.t("a11y_back")
            onBack: root.screen.back()
        }

        // The search, the export, and the kinds of note to show.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            Layout.topMargin: Theme.grid
            spacing: Theme.grid

            VTextField {
                objectName: "search"
                Layout.fillWidth: true
                placeholderText: root.screen.t("search")
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextChanged: root.screen.setSearch(text)
            }

            VButton {
                objectName: "export"
                primary: false
                text: root.screen.t("export")
                onClicked: root.screen.exportCsv()
            }
        }

        RowLayout {
            id: filters
            // One size for the four labels, the largest at which all of them fit, a label too long
            // for one line broken over two first: a row of buttons whose labels each shrank on
            // their own looks broken.
            readonly property real labelSize: Math.max(filterAll.smallestLabel,
                                                       Math.floor(Math.min(filters.fitted(filterAll), filters.fitted(filterAlarms),
                                                                           filters.fitted(filterArming), filters.fitted(filterOther))))
            readonly property int labelLines: Math.max(filters.lines(filterAll), filters.lines(filterAlarms),
                                                       filters.lines(filterArming), filters.lines(filterOther))
            function oneLine(button: VButton): real {
                const natural = Math.max(1, naturalLabel.advanceWidth(button.text));
                return Math.min(Theme.bodySize, Theme.bodySize * button.availableWidth / natural);
            }
            function broken(button: VButton): var {
                return WordBreak.twoLines(button.text, piece => naturalLabel.advanceWidth(piece));
            }
            // Two lines of the caption size are as many as a button's height holds.
            function twoLines(button: VButton): real {
                return Math.min(Theme.captionSize, Theme.bodySize * button.availableWidth / Math.max(1, filters.broken(button).width));
            }
            function fitted(button: VButton): real {
                return Math.max(filters.oneLine(button), filters.twoLines(button));
            }
            function wrapped(button: VButton): bool {
                return filters.oneLine(button) < filters.labelSize && filters.broken(button).lines > 1;
            }
            function lines(button: VButton): int {
                return filters.wrapped(button) ? 2 : 1;
            }

            FontMetrics {
                id: naturalLabel
                font.pixelSize: Theme.bodySize
            }
            Layout.fillWidth: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            Layout.topMargin: Theme.grid
            spacing: Theme.grid

            VButton {
                id: filterAll
                objectName: "filterAll"
                font.pixelSize: filters.labelSize
                shownText: filters.wrapped(filterAll) ? filters.broken(filterAll).text : ""
                labelLines: filters.labelLines
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitWidth: Theme.touch
                primary: root.screen.filter === "all"
                // The kinds shown: one of four, said as chosen.
                Accessible.role: Accessible.RadioButton
                Accessible.checked: root.screen.filter === "all"
                Accessible.selected: root.screen.filter === "all"
                text: root.screen.t("filterAll")
                onClicked: root.screen.setFilter("all")
            }

            VButton {
                id: filterAlarms
                objectName: "filterAlarms"
                font.pixelSize: filters.labelSize
                shownText: filters.wrapped(filterAlarms) ? filters.broken(filterAlarms).text : ""
                labelLines: filters.labelLines
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitWidth: Theme.touch
                primary: root.screen.filter === "alarms"
                // The kinds shown: one of four, said as chosen.
                Accessible.role: Accessible.RadioButton
                Accessible.checked: root.screen.filter === "alarms"
                Accessible.selected: root.screen.filter === "alarms"
                text: root.screen.t("filterAlarms")
                onClicked: root.screen.setFilter("alarms")
            }

            VButton {
                id: filterArming
                objectName: "filterArming"
                font.pixelSize: filters.labelSize
                shownText: filters.wrapped(filterArming) ? filters.broken(filterArming).text : ""
                labelLines: filters.labelLines
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitWidth: Theme.touch
                primary: root.screen.filter === "arming"
                // The kinds shown: one of four, said as chosen.
                Accessible.role: Accessible.RadioButton
                Accessible.checked: root.screen.filter === "arming"
                Accessible.selected: root.screen.filter === "arming"
                text: root.screen.t("filterArming")
                onClicked: root.screen.setFilter("arming")
            }

            VButton {
                id: filterOther
                objectName: "filterOther"
                font.pixelSize: filters.labelSize
                shownText: filters.wrapped(filterOther) ? filters.broken(filterOther).text : ""
                labelLines: filters.labelLines
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitWidth: Theme.touch
                primary: root.screen.filter === "other"
                // The kinds shown: one of four, said as chosen.
                Accessible.role: Accessible.RadioButton
                Accessible.checked: root.screen.filter === "other"
                Accessible.selected: root.screen.filter === "other"
                text: root.screen.t("filterOther")
                onClicked: root.screen.setFilter("other")
            }
        }

        // The rows, or what stands in their place: the wait, no note at all, none that matches,
        // or a page that did not come.
        Item {
            id: listArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            // With rows shown the failure lies under them; alone it is in the middle.
            readonly property bool failureBelow: root.screen.loadFailed && list.count > 0

            ListView {
                id: list
                Accessible.role: Accessible.List
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: listArea.failureBelow ? failure.top : parent.bottom
                clip: true
                topMargin: Theme.grid
                bottomMargin: Theme.grid
                spacing: Theme.grid
                boundsBehavior: Flickable.DragOverBounds
                model: root.screen.rows

                // Dragged beyond the bottom end: the next page, if there is one. One page a drag:
                // a page that comes while the finger is still down leaves the list past its end
                // until the rows are laid out, which is no second drag.
                property bool pagedThisDrag: false
                onDraggingChanged: {
                    if (!list.dragging)
                        list.pagedThisDrag = false;
                }
                onVerticalOvershootChanged: {
                    if (list.dragging && !list.pagedThisDrag && list.verticalOvershoot > Theme.touch) {
                        list.pagedThisDrag = true;
                        root.screen.dragPastEnd();
                    }
                }

                delegate: Rectangle {
                    id: row

                    required property EventRow note
                    required property int index
                    // The window's focus ring lies inside while this shows it.
                    readonly property bool ringShown: row.activeFocus
                    readonly property real ringRadius: row.radius

                    objectName: note.id
                    // One item for a screen reader: when, what, and the alarm mark in words.
                    activeFocusOnTab: true
                    Accessible.role: Accessible.ListItem
                    Accessible.name: {
                        const said = row.note.text + ", " + row.note.detail;
                        return row.note.alarm ? root.screen.t("a11y_alarm_event").arg(said) : said;
                    }
                    Accessible.focusable: true
                    onActiveFocusChanged: if (row.activeFocus) row.ListView.view.positionViewAtIndex(row.index, ListView.Contain)
                    width: ListView.view.width - 2 * Theme.margin
                    x: Theme.margin
                    implicitHeight: Math.max(Theme.touch + Theme.grid, lines.implicitHeight + 2 * Theme.grid)
                    radius: Theme.radius
                    // Read notes are outlined, unread ones filled; alarms in the danger colour, filled in
                    // its deep shade so that white text keeps its contrast.
                    readonly property color tone: row.note.alarm ? Theme.danger : Theme.accent
                    color: row.note.marked ? "transparent" : row.note.alarm ? Theme.dangerFill : Theme.accent
                    border.width: row.note.alarm ? 2 : 1
                    border.color: row.tone

                    StillPicture {
                        id: alarmMark
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.margin
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.note.alarm ? Theme.touch / 2 : 0
                        height: width
                        visible: row.note.alarm
                        source: "qrc:/Vigil/pic/warning.png"
                    }

                    ColumnLayout {
                        id: lines
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.leftMargin: Theme.margin
                        anchors.rightMargin: Theme.margin + (row.note.alarm ? alarmMark.width + Theme.grid : 0)
                        spacing: Theme.grid / 2

                        VText {
                            spoken: false
                            Layout.fillWidth: true
                            text: row.note.text
                            color: row.note.marked ? row.tone : Theme.accentText
                            font.pixelSize: Theme.captionSize
                            elide: Text.ElideRight
                        }

                        VText {
                            spoken: false
                            Layout.fillWidth: true
                            text: row.note.detail
                            color: row.note.marked ? row.tone : Theme.accentText
                            font.pixelSize: Theme.bodySize
                            font.bold: !row.note.marked
                            // A long event wraps; the row grows with it.
                            wrapMode: Text.Wrap
                            maximumLineCount: 4
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            VText {
                objectName: "waiting"
                anchors.centerIn: parent
                width: parent.width - 4 * Theme.margin
                visible: root.screen.waiting
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.t("waiting")
                color: Theme.textDim
                wrapMode: Text.Wrap
            }

            VText {
                objectName: "empty"
                anchors.centerIn: parent
                width: parent.width - 4 * Theme.margin
                visible: root.screen.empty
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.t("eventList_empty")
                color: Theme.textDim
                wrapMode: Text.Wrap
            }

            VText {
                objectName: "noMatch"
                anchors.centerIn: parent
                width: parent.width - 4 * Theme.margin
                visible: root.screen.noMatch
                horizontalAlignment: Text.AlignHCenter
                text: root.screen.t("eventList_noMatch")
                color: Theme.textDim
                wrapMode: Text.Wrap
            }

            Column {
                id: failure
                x: Theme.margin
                y: listArea.failureBelow ? parent.height - failure.height - Theme.grid : (parent.height - failure.height) / 2
                width: parent.width - 2 * Theme.margin
                spacing: Theme.grid
                visible: root.screen.loadFailed

                VText {
                    objectName: "loadFailed"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.screen.t("eventList_loadFailed")
                    color: Theme.textDim
                    wrapMode: Text.Wrap
                }

                VButton {
                    objectName: "eventRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    primary: false
                    text: root.screen.t("retry")
                    onClicked: root.screen.retry()
                }
            }
        }
    }

    // A screen reader hears the wait and the failure as they come.
    VAnnounce {
        text: root.screen.loadFailed ? root.screen.t("eventList_loadFailed") : root.screen.waiting ? root.screen.t("waiting") : ""
    }

    Loader {
        id: saveView
        anchors.fill: parent
        Component.onCompleted: saveView.setSource("qrc:/Vigil/screens/eventSaveView.qml", {
            "screen": root.screen,
            "saver": root.screen.saver
        })
    }
}
