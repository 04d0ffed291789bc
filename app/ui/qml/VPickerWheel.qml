import QtQuick
import Vigil

// The picker wheel: the strip of choices at the model's position, faded towards both edges and
// clipped to the wheel. Every touch goes to the model, which runs the physics frame by frame; a
// drag that leaves the wheel keeps following the finger.
Item {
    id: root

    required property PickerWheelModel wheel
    // The selected choice, as the automation door reads it.
    readonly property string text: root.wheel.value
    // What the wheel picks (its header as shown), for a screen reader.
    property string label
    // The wheel in words with "%1" for its choice ("Hour %1"), where the header is only a mark
    // ("hh:"); the header shown is then the description.
    property string spokenAs
    // The window's focus ring lies inside while this shows it.
    readonly property bool ringShown: root.activeFocus
    readonly property real ringRadius: 0
    // For a screen reader: the shown choice as a number (a year, an hour), or its place among the
    // choices (a month's name), with the range; the name says the header and the choice.
    readonly property var numbers: {
        const labels = root.wheel.labels;
        const out = [];
        for (let i = 0; i < labels.length; ++i) {
            if (labels[i] === "" || isNaN(Number(labels[i])))
                return [];
            out.push(Number(labels[i]));
        }
        return out;
    }
    readonly property bool numeric: root.numbers.length > 0
    readonly property real value: root.numeric ? Number(root.wheel.value) : root.place()
    readonly property real minimumValue: root.numeric ? Math.min.apply(null, root.numbers) : 1
    readonly property real maximumValue: root.numeric ? Math.max.apply(null, root.numbers) : root.wheel.labels.length
    readonly property real stepSize: 1

    function place(): int {
        const labels = root.wheel.labels;
        for (let i = 0; i < labels.length; ++i)
            if (labels[i] === root.wheel.value)
                return i + 1;
        return 0;
    }

    width: root.wheel.width
    height: root.wheel.height
    rotation: root.wheel.rotation
    clip: true
    // The arrow keys and a screen reader turn it one choice at a time.
    activeFocusOnTab: true
    Accessible.role: Accessible.SpinBox
    Accessible.name: root.spokenAs !== "" ? root.spokenAs.arg(root.wheel.value)
                                          : root.label === "" ? root.wheel.value : root.label + " " + root.wheel.value
    Accessible.description: root.spokenAs !== "" ? root.label : ""
    Accessible.onIncreaseAction: root.wheel.stepBy(1)
    Accessible.onDecreaseAction: root.wheel.stepBy(-1)
    Keys.onUpPressed: root.wheel.stepBy(-1)
    Keys.onDownPressed: root.wheel.stepBy(1)
    Keys.onLeftPressed: root.wheel.stepBy(-1)
    Keys.onRightPressed: root.wheel.stepBy(1)

    Rectangle {
        anchors.fill: parent
        color: root.wheel.columnColor
    }

    Item {
        id: strip
        width: root.width
        y: (root.height - root.wheel.pitch) / 2 + root.wheel.position

        Repeater {
            model: root.wheel.rows

            VText {
                required property WheelChoice modelData
                spoken: false
                visible: modelData.shown
                y: modelData.offset
                width: modelData.rowWidth
                height: modelData.rowHeight
                leftPadding: Theme.grid
                rightPadding: Theme.grid
                text: modelData.text
                color: modelData.color
                font.pixelSize: modelData.fontSize
                font.family: modelData.font
                horizontalAlignment: modelData.alignment
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }

    // The rows above and below the middle fade into the background.
    Rectangle {
        width: root.width
        height: root.height * 2 / 5
        gradient: Gradient {
            GradientStop {
                position: 0
                color: root.wheel.columnColor
            }
            GradientStop {
                position: 1
                color: "transparent"
            }
        }
    }

    Rectangle {
        width: root.width
        height: root.height * 2 / 5
        y: root.height - height
        gradient: Gradient {
            GradientStop {
                position: 0
                color: "transparent"
            }
            GradientStop {
                position: 1
                color: root.wheel.columnColor
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => {
            const p = root.mapToItem(null, mouse.x, mouse.y);
            root.wheel.press(p.x, p.y);
        }
        onPositionChanged: mouse => {
            const p = root.mapToItem(null, mouse.x, mouse.y);
            const over = mouse.x >= 0 && mouse.y >= 0 && mouse.x < root.width && mouse.y < root.height;
            root.wheel.move(p.x, p.y, over);
        }
        onReleased: mouse => {
            const on = mouse.x >= 0 && mouse.y >= 0 && mouse.x < root.width && mouse.y < root.height;
            root.wheel.release(mouse.y, on);
        }
        onCanceled: root.wheel.cancelTouch()
    }

    Component.onCompleted: root.wheel.attach()
    Component.onDestruction: root.wheel.remove()
}
