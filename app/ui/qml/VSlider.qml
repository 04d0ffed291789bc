import QtQuick
import QtQuick.Templates as T
import Vigil

// The settings screens' slider: whole percentages 0-100, the standard slider in the app's theme.
// `percent` is where the screen puts it (it follows the panel); the signals carry the finger's
// value: began on touch-down, moved while dragging, ended on release.
//
// A screen reader reads a slider's value, range and step from the item it has the focus on
// (Qt 6.4 takes them from its `value`, `minimumValue`, `maximumValue` and `stepSize`); the
// standard slider's own are the percentages. So the keyboard's stop is this item, which gives the
// values in the unit the screen shows, and the standard slider inside does the work.
Item {
    id: control

    property int percent: 0
    // Locked (read-only access): a touch does not move it; it only reports that it began.
    property bool locked: false
    // What the slider sets, for a screen reader (the words above it).
    property string label
    // What a screen reader gets: the value as the screen shows it, in `unit` ("s", "min"), and
    // the range of the values shown, and the step of one key (one percent). By default the
    // percentages.
    property real value: control.percent
    property real minimumValue: 0
    property real maximumValue: 100
    property real stepSize: (control.maximumValue - control.minimumValue) / 100
    property string unit
    // The window's focus ring lies inside while this shows it.
    readonly property bool ringShown: control.activeFocus
    // What the drive door drags and reports: the standard slider's handle and place.
    readonly property alias handle: slider.handle
    readonly property alias leftPadding: slider.leftPadding
    readonly property alias availableWidth: slider.availableWidth
    readonly property alias position: slider.position
    readonly property alias pressed: slider.pressed
    readonly property int handlePercent: Math.round(slider.value)
    signal began(int percent)
    signal changedTo(int percent)
    signal ended(int percent)

    implicitHeight: Theme.touch
    implicitWidth: Theme.touch * 4
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: control.label
    Accessible.description: control.unit === "" ? "" : control.value + " " + control.unit
    Accessible.onIncreaseAction: control.step(Qt.Key_Right)
    Accessible.onDecreaseAction: control.step(Qt.Key_Left)

    // A screen reader's step is a key's step.
    function step(key: int) {
        if (control.locked) {
            control.began(control.percent);
            return;
        }
        control.began(Math.round(slider.value));
        if (key === Qt.Key_Right)
            slider.increase();
        else
            slider.decrease();
        control.changedTo(Math.round(slider.value));
        control.ended(Math.round(slider.value));
        slider.value = Qt.binding(() => control.percent);
    }

    // The arrow keys move it as a finger does; locked, they only report that it began.
    Keys.forwardTo: [slider]

    T.Slider {
        id: slider

        anchors.fill: parent
        padding: 6
        from: 0
        to: 100
        stepSize: 1
        snapMode: T.Slider.SnapAlways
        live: true
        value: control.percent
        enabled: control.enabled
        focusPolicy: Qt.NoFocus
        Accessible.ignored: true

        Keys.onPressed: event => {
            if (control.locked && (event.key === Qt.Key_Left || event.key === Qt.Key_Right)) {
                event.accepted = true;
                if (!event.isAutoRepeat)
                    control.began(control.percent);
            }
        }

        onPressedChanged: {
            if (pressed)
                control.began(Math.round(value));
            else {
                control.ended(Math.round(value));
                // Back to what the screen holds; the screen moves `percent` if it takes the value.
                value = Qt.binding(() => control.percent);
            }
        }
        onMoved: control.changedTo(Math.round(value))

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: Theme.grid / 2
            radius: height / 2
            color: Theme.switchOff

            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: parent.radius
                color: control.enabled ? Theme.accent : Theme.textDim
            }
        }

        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: Theme.touch / 2
            height: Theme.touch / 2
            radius: width / 2
            color: Theme.knob
            border.color: slider.pressed ? Theme.accent : Theme.outline
            border.width: 2
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: control.locked
        visible: enabled
        onPressed: control.began(control.percent)
    }
}
