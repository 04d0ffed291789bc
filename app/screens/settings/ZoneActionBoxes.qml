import QtQuick
import Vigil

// A used slot's action boxes on the sensor action page (see ZoneActionRow.qml): off, delay,
// instant, the state picture and on/partial.
Row {
    id: boxes

    required property ZoneActionRow slot
    readonly property real boxWidth: (boxes.slot.width - 2 * Theme.margin - Theme.touch * 2 - 5 * Theme.grid) / 4

    spacing: Theme.grid

    // One of a row's touchable boxes: a tap only while the finger has barely moved.
    component TouchBox: VTouchable {
        id: touchBox

        property string text
        property bool marked: false
        // The drive door reads a marked box as checked.
        readonly property bool checked: touchBox.marked
        property bool dim: false
        signal pressed
        signal released
        signal moved
        signal canceled

        height: Theme.touch - Theme.grid
        radius: Theme.radius / 2
        color: touchBox.marked ? Theme.accent : touchBox.dim ? Theme.switchOff : Theme.knob
        border.color: Theme.outline
        name: touchBox.text
        Accessible.checked: touchBox.marked
        onActivated: {
            touchBox.pressed();
            touchBox.released();
        }

        Text {
            anchors.fill: parent
            anchors.leftMargin: Theme.grid / 2
            anchors.rightMargin: Theme.grid / 2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: touchBox.text
            textFormat: Text.PlainText
            color: touchBox.marked ? Theme.accentText : touchBox.dim ? Theme.text : Theme.accent
            font.pixelSize: Theme.captionSize
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.captionSize / 2
        }

        MouseArea {
            anchors.fill: parent
            onPressed: touchBox.pressed()
            onPositionChanged: touchBox.moved()
            onReleased: touchBox.released()
            onCanceled: touchBox.canceled()
        }
    }

    TouchBox {
        objectName: "off" + boxes.slot.row
        width: boxes.boxWidth
        text: boxes.slot.page.t("setting_menu_list_8_off")
        marked: boxes.slot.box === 0
        onPressed: boxes.slot.page.pressAction(boxes.slot.row, 1)
        onReleased: boxes.slot.page.release()
        onMoved: boxes.slot.page.moved()
        onCanceled: boxes.slot.page.cancelTouch()
    }
    TouchBox {
        objectName: "delay" + boxes.slot.row
        width: boxes.boxWidth
        text: boxes.slot.page.t("setting_menu_list_8_delay")
        marked: boxes.slot.box === 1
        onPressed: boxes.slot.page.pressAction(boxes.slot.row, 2)
        onReleased: boxes.slot.page.release()
        onMoved: boxes.slot.page.moved()
        onCanceled: boxes.slot.page.cancelTouch()
    }
    TouchBox {
        objectName: "instant" + boxes.slot.row
        width: boxes.boxWidth
        text: boxes.slot.page.t("setting_menu_list_8_instant")
        marked: boxes.slot.box === 2
        onPressed: boxes.slot.page.pressAction(boxes.slot.row, 3)
        onReleased: boxes.slot.page.release()
        onMoved: boxes.slot.page.moved()
        onCanceled: boxes.slot.page.cancelTouch()
    }
    Image {
        width: Theme.touch - Theme.grid
        height: width
        sourceSize.width: width
        sourceSize.height: height
        source: boxes.slot.partial ? "qrc:/Vigil/pic/zone_state_partial.svg" : "qrc:/Vigil/pic/zone_state_on.svg"
    }
    TouchBox {
        objectName: "onPartial" + boxes.slot.row
        width: boxes.boxWidth
        dim: boxes.slot.partial
        text: boxes.slot.page.t(boxes.slot.partial ? "setting_menu_list_8_partial" : "setting_menu_list_8_on")
        onPressed: boxes.slot.page.pressOnPartial(boxes.slot.row)
        onReleased: boxes.slot.page.release()
        onMoved: boxes.slot.page.moved()
        onCanceled: boxes.slot.page.cancelTouch()
    }
}
