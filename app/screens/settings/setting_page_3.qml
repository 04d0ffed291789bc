import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Vigil

// The panel's options (and the alarm option's three): one row a switch.
Rectangle {
    id: root

    required property OptionsScreen screen

    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            Layout.fillWidth: true
            title: root.screen.title
            backVisible: true
            backName: root.screen.t("a11y_back")
            hasCountdown: true
            countdown: root.screen.countdown
            onBack: root.screen.back()
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: rows
                width: parent.width

                Repeater {
                    model: root.screen.rows

                    Rectangle {
                        id: row
                        required property OptionRow modelData
                        width: parent ? parent.width : 0
                        implicitHeight: Math.max(Theme.touch + Theme.grid, label.implicitHeight + 2 * Theme.grid)
                        color: Theme.surface

                        StillPicture {
                            id: icon
                            anchors.left: parent.left
                            anchors.leftMargin: Theme.margin
                            anchors.verticalCenter: parent.verticalCenter
                            width: Theme.touch / 2
                            height: width
                            source: "qrc:/Vigil/pic/setting_3.png"
                        }

                        Text {
                            id: label
                            anchors.left: icon.right
                            anchors.leftMargin: Theme.margin
                            anchors.right: toggle.left
                            anchors.rightMargin: Theme.grid
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.stateText === "" ? row.modelData.text
                                  : row.modelData.text + "\n" + row.modelData.stateText
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: Theme.bodySize
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }

                        // The platform's switch in the app's colours.
                        T.Switch {
                            id: toggle
                            // The window's focus ring lies inside while this shows it.
                            readonly property bool ringShown: toggle.visualFocus
                            readonly property real ringRadius: toggle.height / 2

                            objectName: row.modelData.id
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.margin
                            anchors.verticalCenter: parent.verticalCenter
                            implicitHeight: Theme.touch
                            implicitWidth: toggle.implicitIndicatorWidth + toggle.spacing + toggle.leftPadding + toggle.rightPadding
                            padding: 6
                            spacing: 6
                            checked: row.modelData.on && !row.modelData.unknown
                            opacity: row.modelData.pending || row.modelData.unknown ? Theme.pendingOpacity : 1
                            Accessible.description: row.modelData.stateText
                            onToggled: row.modelData.toggle(toggle.checked)
                            Accessible.name: row.modelData.text
                            // Space is the switch's own; covered (read-only), a key says why as a
                            // touch does. Enter and a screen reader's press act as a touch.
                            Keys.onSpacePressed: event => {
                                event.accepted = row.modelData.covered;
                                if (row.modelData.covered)
                                    row.modelData.cover();
                            }
                            Keys.onReleased: event => event.accepted = row.modelData.covered && event.key === Qt.Key_Space
                            Keys.onReturnPressed: toggle.act()
                            Keys.onEnterPressed: toggle.act()
                            Accessible.onPressAction: toggle.act()
                            Accessible.onToggleAction: toggle.act()

                            function act() {
                                if (row.modelData.covered)
                                    row.modelData.cover();
                                else
                                    row.modelData.toggle(!toggle.checked);
                            }

                            indicator: Rectangle {
                                implicitWidth: Theme.touch + Theme.grid
                                implicitHeight: Theme.touch / 2 + Theme.grid / 2
                                x: toggle.leftPadding
                                y: (toggle.height - height) / 2
                                radius: height / 2
                                color: toggle.checked ? Theme.accent : Theme.switchOff

                                Behavior on color {
                                    ColorAnimation {
                                        duration: 150
                                    }
                                }

                                Rectangle {
                                    width: parent.height - Theme.grid / 2
                                    height: width
                                    radius: width / 2
                                    y: (parent.height - height) / 2
                                    x: toggle.checked ? parent.width - width - Theme.grid / 4 : Theme.grid / 4
                                    color: Theme.knob

                                    Behavior on x {
                                        NumberAnimation {
                                            duration: 150
                                            easing.type: Easing.OutQuad
                                        }
                                    }
                                }
                            }

                            // Read-only: the switch does not move; a touch opens or tells why.
                            MouseArea {
                                anchors.fill: parent
                                visible: row.modelData.covered
                                enabled: row.modelData.covered
                                onPressed: row.modelData.cover()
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
            }
        }
    }
}
