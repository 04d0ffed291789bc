import QtQuick
import Vigil

// Where the keyboard is: a ring just inside the edge of the control it lies in, drawn over it
// without moving or resizing anything. Made only while it shows: most controls never have the
// keyboard, and a ring kept ready in each of them weighs on every screen (a zone page's rows
// hold dozens).
Loader {
    id: ring

    property bool shown: false
    property real radius: Theme.radius / 2

    // The ring's corners follow the control's (the shape cannot name the loader it is made in).
    function round() {
        const shape = ring.item as Rectangle;
        if (shape)
            shape.radius = ring.radius;
    }

    anchors.fill: parent
    z: 100
    active: ring.shown
    sourceComponent: Rectangle {
        color: "transparent"
        border.width: Theme.focusWidth
        border.color: Theme.focusRing
    }
    onLoaded: ring.round()
    onRadiusChanged: ring.round()
}
