import QtQuick
import Vigil

// The busy indicator: a half-dark backdrop that takes every touch, and a turning spinner.
Item {
    id: root

    required property BusyModel busy
    // What a screen reader hears once as the wait begins (the layer takes the focus): no dialog.
    property string waitText

    visible: busy.visible
    z: 1000

    // No key reaches the screen while it waits.
    ModalFocus {
        name: root.waitText
        role: Accessible.StaticText
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        opacity: Theme.scrimOpacity
    }

    MouseArea {
        objectName: "busyBackdrop"
        anchors.fill: parent
        Accessible.ignored: true
        hoverEnabled: true
        preventStealing: true
    }

    StillPicture {
        id: spinner

        // Decoded the first time the indicator shows, not at start.
        property bool wanted: root.visible

        anchors.centerIn: parent
        width: 64
        height: 64
        source: spinner.wanted ? "qrc:/Vigil/pic/loading.png" : ""

        RotationAnimator on rotation {
            id: turning
            from: 0
            to: 360
            duration: 1000
            loops: 1
            running: false
        }
    }

    Connections {
        target: root.busy
        function onTurnStarted() {
            turning.restart();
        }
    }

    onVisibleChanged: {
        if (visible)
            spinner.wanted = true;
        else
            turning.stop();
    }
}
