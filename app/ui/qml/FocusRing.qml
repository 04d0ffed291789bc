import QtQuick
import Vigil

// Where the keyboard is: a ring just inside the edge of the control it lies in, drawn over it
// without moving or resizing anything.
Rectangle {
    property bool shown: false

    anchors.fill: parent
    visible: shown
    z: 100
    color: "transparent"
    radius: Theme.radius / 2
    border.width: Theme.focusWidth
    border.color: Theme.focusRing
}
