import QtQuick
import Vigil

// The on/off switch: a track in the "on" colour, a grey cover over it while off, and a knob.
// The model says where the knob is heading; the view glides there in the model's time.
Item {
    id: root

    required property SwitchModel control
    readonly property bool checked: root.control.state === 1
    // What the switch turns on, for a screen reader (the row's words).
    property string label
    // Read-only access: the switch is shielded, and a touch (or a key) on it says why.
    property bool shielded: false
    // The panel has not reported this setting yet: the knob rests in the middle, and a touch
    // changes nothing (there is no value to turn from).
    property bool unknown: false
    // A change on its way to the panel: dimmed, and a touch waits for its answer.
    property bool pending: false
    // What a screen reader adds: "Not read yet", "Sending…".
    property string stateText
    // The window's focus ring lies inside while this shows it.
    readonly property bool ringShown: root.activeFocus
    readonly property real ringRadius: root.height / 2
    signal shieldTouched

    function activate() {
        if (root.shielded)
            root.shieldTouched();
        else if (!root.unknown && !root.pending)
            root.control.tap();
    }

    implicitWidth: root.control.width + root.control.knobDiameter - root.control.height
    implicitHeight: Math.max(root.control.knobDiameter, Theme.touch)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.checkable: true
    Accessible.checked: root.checked && !root.unknown
    Accessible.description: root.unknown || root.pending ? root.stateText : ""
    Accessible.onPressAction: root.activate()
    Accessible.onToggleAction: root.activate()
    Keys.onSpacePressed: root.activate()
    Keys.onReturnPressed: root.activate()
    Keys.onEnterPressed: root.activate()

    Rectangle {
        id: track
        anchors.centerIn: parent
        width: root.control.width
        height: root.control.height
        radius: height / 2
        color: Theme.accent
        opacity: root.pending ? Theme.pendingOpacity : 1

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.switchOff
            opacity: root.control.target && !root.unknown ? 0 : 1

            Behavior on opacity {
                NumberAnimation {
                    duration: root.control.moveMs
                    easing.type: Easing.OutCubic
                }
            }
        }

        TapHandler {
            onTapped: {
                if (!root.unknown && !root.pending)
                    root.control.tap();
            }
        }
    }

    Rectangle {
        width: root.control.knobDiameter
        height: width
        radius: width / 2
        y: (root.height - height) / 2
        x: root.width / 2 + (root.unknown ? 0 : root.control.knobOffset) - width / 2
        color: Theme.knob
        opacity: root.pending ? Theme.pendingOpacity : 1
        border.color: Theme.outline

        Behavior on x {
            NumberAnimation {
                duration: root.control.moveMs
                easing.type: Easing.OutQuad
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.shielded
        visible: enabled
        onPressed: root.shieldTouched()
    }
}
