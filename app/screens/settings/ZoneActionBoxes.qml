import QtQuick
import Vigil

// A used slot's action boxes on the sensor action page (see ZoneActionRow.qml): off, delay,
// instant, the state picture and on/partial. One touch area serves the row's four boxes: a box
// of its own each weighed as much again as the box, and a page shows many rows at once.
Item {
    id: boxes

    required property ZoneActionRow slot
    // Every box's words in one size, so that their lines stay level: the largest at which each
    // box's words fit in it on one line or, where they do not, on two.
    readonly property real labelSize: Math.max(Theme.captionSize / 2, Math.min(off.fitSize, delay.fitSize, instant.fitSize, onPartial.fitSize))
    // Where one box's words take two lines, every box's first line stands where a pair of lines
    // would: their baselines stay level.
    readonly property int lines: Math.max(off.lines, delay.lines, instant.lines, onPartial.lines)
    // On a narrow phone the boxes take some of the room on the row's right, up to a finger's
    // width each: their words need it more than the gap does.
    readonly property real boxWidth: Math.max((boxes.slot.width - 2 * Theme.margin - Theme.touch * 2 - 5 * Theme.grid) / 4,
                                              Math.min(Theme.touch, (boxes.slot.width - 2 * Theme.margin - Theme.touch - 3 * Theme.grid) / 4))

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
        // The row's one type size (see labelSize above), and the size at which these words fit:
        // on one line, or broken over two where one line would need them smaller.
        property real labelSize: Theme.captionSize
        // The most lines any box of the row takes.
        property int rowLines: 1
        readonly property real room: touchBox.width - Theme.grid
        readonly property real oneLineSize: Theme.captionSize * Math.min(1, touchBox.room / Math.max(1, words.advanceWidth(touchBox.text)))
        readonly property var broken: WordBreak.twoLines(touchBox.text, piece => words.advanceWidth(piece))
        readonly property real twoLineSize: Theme.captionSize * Math.min(1, touchBox.room / Math.max(1, touchBox.broken.width))
        readonly property real fitSize: Math.max(touchBox.oneLineSize, touchBox.twoLineSize)
        readonly property bool wrapped: touchBox.oneLineSize < touchBox.labelSize
        readonly property int lines: touchBox.wrapped ? touchBox.broken.lines : 1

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
            topPadding: Math.max(0, (touchBox.height - touchBox.rowLines * words.height * touchBox.labelSize / Theme.captionSize) / 2)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignTop
            // The whole words are the box's name (a screen reader's); these are only drawn.
            text: touchBox.wrapped ? touchBox.broken.text : touchBox.text
            textFormat: Text.PlainText
            color: touchBox.marked ? Theme.accentText : touchBox.dim ? Theme.text : Theme.accent
            font.pixelSize: touchBox.labelSize
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.captionSize / 2
        }

        FontMetrics {
            id: words
            font.pixelSize: Theme.captionSize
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
            rowLines: boxes.lines
            text: boxes.slot.page.t("setting_menu_list_8_off")
            marked: boxes.slot.box === 0
            onActivated: boxes.act(1)
        }
        TouchBox {
            id: delay
            objectName: "delay" + boxes.slot.row
            width: boxes.boxWidth
            labelSize: boxes.labelSize
            rowLines: boxes.lines
            text: boxes.slot.page.t("setting_menu_list_8_delay")
            marked: boxes.slot.box === 1
            onActivated: boxes.act(2)
        }
        TouchBox {
            id: instant
            objectName: "instant" + boxes.slot.row
            width: boxes.boxWidth
            labelSize: boxes.labelSize
            rowLines: boxes.lines
            text: boxes.slot.page.t("setting_menu_list_8_instant")
            marked: boxes.slot.box === 2
            onActivated: boxes.act(3)
        }
        StillPicture {
            width: Theme.touch - Theme.grid
            height: width
            source: boxes.slot.partial ? "qrc:/Vigil/pic/zone_state_partial.png" : "qrc:/Vigil/pic/zone_state_on.png"
        }
        TouchBox {
            id: onPartial
            objectName: "onPartial" + boxes.slot.row
            width: boxes.boxWidth
            labelSize: boxes.labelSize
            rowLines: boxes.lines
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
