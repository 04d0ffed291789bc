import QtQuick
import Vigil

// One of the main menu's four state controls: picture and words on a large tile; while its state
// shows, a coloured frame and tint that the blink fades to 10 % and back.
VTouchable {
    id: control

    property string label
    property string icon
    property color tone
    property bool lit: false
    property bool faded: false
    property int fadeMs: 500
    signal pressed

    implicitHeight: Theme.touch * 3 + Theme.grid * 2
    radius: Theme.radius
    color: tap.pressed ? Theme.outline : Theme.surfaceRaised
    name: control.label
    // One of the panel's states: said as chosen while it shows.
    role: Accessible.RadioButton
    Accessible.checked: control.lit
    onActivated: control.pressed()

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        color: Qt.rgba(control.tone.r, control.tone.g, control.tone.b, 0.3)
        border.width: 4
        border.color: control.tone
        opacity: control.lit ? (control.faded ? 0.1 : 1) : 0

        Behavior on opacity {
            NumberAnimation {
                duration: control.fadeMs
            }
        }
    }

    // The picture at a fixed place and the words below it from a fixed line, in one size on
    // every tile, so that all four labels share their first baseline however long they are.
    StillPicture {
        id: controlIcon
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: Theme.margin + Theme.grid
        width: Theme.touch + Theme.grid
        height: width
        source: control.icon
    }

    Text {
        anchors.top: controlIcon.bottom
        anchors.topMargin: Theme.grid
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.grid
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        text: control.label
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: Theme.bodySize + 2
        font.bold: control.lit
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    TapHandler {
        id: tap
        onTapped: control.pressed()
    }
}
