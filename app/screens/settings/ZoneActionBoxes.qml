import QtQuick
import Vigil

// A used slot's action boxes on the sensor action page (see ZoneActionRow.qml): off, delay,
// instant, the state picture and on/partial. One touch area serves the row's four boxes: a box
// of its own each weighed as much again as the box, and a page shows many rows at once.
Item {
    id: boxes

    required property ZoneActionRow slot
    // Every box's words in the size the longest needs on a narrow phone: their lines stay level.
    readonly property real labelSize: Math.max(Theme.captionSize / 2, Math.min(off.fitSize, delay.fitSize, instant.fitSize, onPartial.fitSize))
    readonly property real boxWidth: (boxes.slot.width - 2 * Theme.margin - Theme.touch * 2 - 5 * Theme.grid) / 4

    // Box 1-3 (off, delay, instant) or 4 (on/partial) goes down; the page decides what a touch
    // that ends without moving does.
    function press(box: int) {
        if (box === 4)
            boxes.slot.page.pressOnPartial(boxes.slot.row);
        else
            boxes.slot.page.pressAction(boxes.slot.row, box);
    }
    // Space, Enter or a screen reader's press: a touch that did not move.
    function act(box: int) {
        boxes.press(box);
        boxes.slot.page.release();
    }
    // The box under a point of the row (by the boxes' own places); 0 between them.
    function boxAt(x: real, y: real): int {
        const all = [off, delay, instant, onPartial];
        for (let i = 0; i < all.length; ++i) {
            const b = all[i];
            if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height)
                return i + 1;
        }
        return 0;
    }

    implicitWidth: line.implicitWidth
    implicitHeight: line.implicitHeight

    // One of a row's boxes: its look, its name and its keys; the touch is the row's.
    component TouchBox: VTouchable {
        id: touchBox

        property string text
        property bool marked: false
        // The drive door reads a marked box as checked.
        readonly property bool checked: touchBox.marked
        property bool dim: false
        // The row's one type size (see labelSize below), and the size at which these words fit.
        property real labelSize: Theme.captionSize
        readonly property real fitSize: Theme.captionSize * Math.min(1, (touchBox.width - Theme.grid) / Math.max(1, words.advanceWidth))

        height: Theme.touch - Theme.grid
        radius: Theme.radius / 2
        color: touchBox.marked ? Theme.accent : touchBox.dim ? Theme.switchOff : Theme.knob
        border.color: Theme.outline
        name: touchBox.text
        Accessible.checked: touchBox.marked

        Text {
            anchors.fill: parent
            anchors.leftMargin: Theme.grid / 2
            anchors.rightMargin: Theme.grid / 2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: touchBox.text
            textFormat: Text.PlainText
            color: touchBox.marked ? Theme.accentText : touchBox.dim ? Theme.text : Theme.accent
            font.pixelSize: touchBox.labelSize
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.captionSize / 2
        }

        TextMetrics {
            id: words
            font.pixelSize: Theme.captionSize
            text: touchBox.text
        }
    }

    Row {
        id: line
        spacing: Theme.grid

        TouchBox {
            id: off
            objectName: "off" + boxes.slot.row
            width: boxes.boxWidth
            labelSize: boxes.labelSize
            text: boxes.slot.page.t("setting_menu_list_8_off")
            marked: boxes.slot.box === 0
            onActivated: boxes.act(1)
        }
        TouchBox {
            id: delay
            objectName: "delay" + boxes.slot.row
            width: boxes.boxWidth
            labelSize: boxes.labelSize
            text: boxes.slot.page.t("setting_menu_list_8_delay")
            marked: boxes.slot.box === 1
            onActivated: boxes.act(2)
        }
        TouchBox {
            id: instant
            objectName: "instant" + boxes.slot.row
            width: boxes.boxWidth
            labelSize: boxes.labelSize
            text: boxes.slot.page.t("setting_menu_list_8_instant")
            marked: boxes.slot.box === 2
            onActivated: boxes.act(3)
        }
        Image {
            width: Theme.touch - Theme.grid
            height: width
            sourceSize.width: width
            sourceSize.height: height
            source: boxes.slot.partial ? "qrc:/Vigil/pic/zone_state_partial.svg" : "qrc:/Vigil/pic/zone_state_on.svg"
        }
        TouchBox {
            id: onPartial
            objectName: "onPartial" + boxes.slot.row
            width: boxes.boxWidth
            labelSize: boxes.labelSize
            dim: boxes.slot.partial
            text: boxes.slot.page.t(boxes.slot.partial ? "setting_menu_list_8_partial" : "setting_menu_list_8_on")
            onActivated: boxes.act(4)
        }
    }

    // A touch between the boxes or on the picture is not this row's: the list may scroll with it.
    MouseArea {
        anchors.fill: parent
        // The boxes under it are what a screen reader names and presses.
        Accessible.ignored: true
        onPressed: mouse => {
            const box = boxes.boxAt(mouse.x, mouse.y);
            if (box === 0)
                mouse.accepted = false;
            else
                boxes.press(box);
        }
        onPositionChanged: boxes.slot.page.moved()
        onReleased: boxes.slot.page.release()
        onCanceled: boxes.slot.page.cancelTouch()
    }
}
