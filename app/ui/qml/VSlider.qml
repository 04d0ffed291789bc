import QtQuick
import QtQuick.Templates as T
import Vigil

// The settings screens' slider: whole percentages 0-100, the standard slider in the app's theme.
// `percent` is where the screen puts it (it follows the panel); the signals carry the finger's
// value: began on touch-down, moved while dragging, ended on release.
T.Slider {
    id: control

    property int percent: 0
    // Locked (read-only access): a touch does not move it; it only reports that it began.
    property bool locked: false
    // What the slider sets, for a screen reader (the words above it).
    property string label
    // The window's focus ring lies inside while this shows it.
    readonly property bool ringShown: control.visualFocus
    signal began(int percent)
    signal changedTo(int percent)
    signal ended(int percent)

    padding: 6
    from: 0
    to: 100
    stepSize: 1
    snapMode: T.Slider.SnapAlways
    live: true
    value: control.percent
    implicitHeight: Theme.touch
    implicitWidth: Theme.touch * 4
    Accessible.role: Accessible.Slider
    Accessible.name: control.label

    // The arrow keys move it as a finger does; locked, they only report that it began.
    Keys.onPressed: event => {
        if (control.locked && (event.key === Qt.Key_Left || event.key === Qt.Key_Right)) {
            event.accepted = true;
            if (!event.isAutoRepeat)
                control.began(control.percent);
        }
    }

    onPressedChanged: {
        if (pressed)
            began(Math.round(value));
        else {
            ended(Math.round(value));
            // Back to what the screen holds; the screen moves `percent` if it takes the value.
            value = Qt.binding(() => control.percent);
        }
    }
    onMoved: changedTo(Math.round(value))

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.availableWidth
        height: Theme.grid / 2
        radius: height / 2
        color: Theme.switchOff

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: parent.radius
            color: control.enabled ? Theme.accent : Theme.textDim
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: control.locked
        visible: enabled
        onPressed: control.began(control.percent)
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: Theme.touch / 2
        height: Theme.touch / 2
        radius: width / 2
        color: Theme.knob
        border.color: control.pressed ? Theme.accent : Theme.outline
        border.width: 2
    }
}
