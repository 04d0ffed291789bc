import QtQuick
import Vigil

// One slot of the sensor action page. Its action boxes and its nickname button are made only
// for a slot that has them: most of the 64 slots are empty, and a row kept ready with four
// hidden boxes weighed as much as a shown one.
Rectangle {
    id: slotRow

    required property int index
    required property string label
    required property bool actions
    required property bool nick
    required property int box
    required property bool partial
    required property ZoneActionPage page
    readonly property int row: slotRow.index + 1

    width: slotRow.ListView.view ? slotRow.ListView.view.width : 0
    // A row without action controls needs only its label line.
    height: slotRow.actions ? 2 * Theme.touch + Theme.grid : Theme.touch + Theme.grid
    color: Theme.surface

    VText {
        id: slotLabel
        objectName: "slot" + slotRow.row
        // Shrunk as a whole to fit: one layout, then a scale.
        readonly property real room: slotRow.width - 2 * Theme.margin - Theme.touch - Theme.grid
        anchors.left: parent.left
        anchors.leftMargin: Theme.margin
        anchors.top: parent.top
        height: Theme.touch
        scale: slotLabel.implicitWidth > slotLabel.room ? slotLabel.room / slotLabel.implicitWidth : 1
        transformOrigin: Item.Left
        verticalAlignment: Text.AlignVCenter
        text: slotRow.label
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: Theme.bodySize
    }

    Loader {
        id: boxes
        anchors.left: parent.left
        anchors.leftMargin: Theme.margin
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.grid
        active: slotRow.actions
        Component.onCompleted: boxes.setSource(Qt.resolvedUrl("ZoneActionBoxes.qml"), {
            "slot": slotRow
        })
    }

    Loader {
        id: nickButton
        anchors.right: parent.right
        anchors.rightMargin: Theme.grid
        anchors.top: parent.top
        active: slotRow.nick
        Component.onCompleted: nickButton.setSource(Qt.resolvedUrl("ZoneNickButton.qml"), {
            "slot": slotRow
        })
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.outline
    }
}
