import QtQuick
import Vigil

// Where the keyboard is: one ring for the window, moved into the control the keyboard is on
// while that control shows it (its `ringShown`), just inside the control's edge with the corners
// it gives (`ringRadius`, else a small rounding), drawn over it without moving or resizing
// anything. It moves, scrolls and is clipped with the control it lies in. One ring rather than
// one kept ready in every control: a zone page's rows hold dozens of them.
Rectangle {
    id: ring

    // Where the ring waits while no control shows it (the window's content).
    required property Item home
    // The control the keyboard is on, or the nearest one around it, that shows the ring now.
    readonly property Item target: {
        for (let i = ring.home.Window.activeFocusItem; i; i = i.parent)
            if (i["ringShown"] === true)
                return i;
        return null;
    }

    // Untyped: the controls that show the ring are of many types.
    function radiusOf(control): real {
        return control && control.ringRadius !== undefined ? control.ringRadius : Theme.radius / 2;
    }

    parent: ring.target ?? ring.home
    visible: ring.target !== null
    anchors.fill: parent
    z: 100
    radius: ring.radiusOf(ring.target)
    color: "transparent"
    border.width: Theme.focusWidth
    border.color: Theme.focusRing
}
