import QtQuick
import Vigil

// The main menu's state at a glance: its picture, its colour and its words. A screen reader says
// the words each time they change.
Rectangle {
    id: block

    // The panel's state (0 not heard yet, 1 disarmed, 2 home, 3 armed, 9 alarm, 99 unreachable).
    property int state: 0
    property string text
    // The words are a warning (an alarm, or the panel out of reach).
    property bool alarm: false
    // The panel reported the state shown.
    property bool confirmed: false

    // The colour that goes with each panel state, beside its words.
    function stateColor(state: int): color {
        switch (state) {
        case 1:
            return Theme.disarmed;
        case 2:
            return Theme.home;
        case 3:
            return Theme.armed;
        case 9:
            return Theme.panic;
        default:
            return Theme.textDim;
        }
    }

    function stateIcon(state: int): string {
        switch (state) {
        case 2:
            return "qrc:/Vigil/pic/state_home.png";
        case 3:
            return "qrc:/Vigil/pic/state_arm.png";
        case 9:
            return "qrc:/Vigil/pic/state_panic.png";
        case 99:
            return "qrc:/Vigil/pic/unreachable.png";
        case 0:
            return "qrc:/Vigil/pic/loading.png";
        default:
            return "qrc:/Vigil/pic/state_disarm.png";
        }
    }

    implicitHeight: Math.max(Theme.touch * 2 + Theme.margin, statusLabel.implicitHeight + 2 * Theme.margin)
    radius: Theme.radius
    color: Theme.surface
    border.width: 2
    border.color: block.alarm ? Theme.danger : block.confirmed ? block.stateColor(block.state) : Theme.outline

    // The focus comes to the words as they change ("Armed").
    VAnnounce {
        text: block.text
        focusTarget: statusLabel
    }

    // Every state's picture is decoded with the screen; a new state only shows another one, so
    // its frame does not first wait for a picture to be decoded.
    Item {
        id: statusIcon

        readonly property string shown: block.stateIcon(block.state)

        anchors.left: parent.left
        anchors.leftMargin: Theme.margin
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.touch + Theme.grid * 2
        height: width

        StatePicture {
            picture: "qrc:/Vigil/pic/loading.png"
            shownPicture: statusIcon.shown
        }
        StatePicture {
            picture: "qrc:/Vigil/pic/state_disarm.png"
            shownPicture: statusIcon.shown
        }
        StatePicture {
            picture: "qrc:/Vigil/pic/state_home.png"
            shownPicture: statusIcon.shown
        }
        StatePicture {
            picture: "qrc:/Vigil/pic/state_arm.png"
            shownPicture: statusIcon.shown
        }
        StatePicture {
            picture: "qrc:/Vigil/pic/state_panic.png"
            shownPicture: statusIcon.shown
        }
        StatePicture {
            picture: "qrc:/Vigil/pic/unreachable.png"
            shownPicture: statusIcon.shown
        }
    }

    VText {
        id: statusLabel
        objectName: "status"
        Accessible.focusable: true
        anchors.left: statusIcon.right
        anchors.leftMargin: Theme.margin
        anchors.right: parent.right
        anchors.rightMargin: Theme.margin
        anchors.verticalCenter: parent.verticalCenter
        text: block.text
        color: block.alarm ? Theme.danger : Theme.text
        font.pixelSize: block.alarm ? Theme.titleSize : Theme.titleSize + 8
        font.bold: true
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }

    // One state's picture, shown while it is the state's.
    component StatePicture: StillPicture {
        id: statePicture

        property string picture
        property string shownPicture

        anchors.fill: parent
        source: statePicture.picture
        visible: statePicture.shownPicture === statePicture.picture
    }
}
