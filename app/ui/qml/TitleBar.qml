import QtQuick
import Vigil

// The dark title bar of every screen: a title, a back control when the screen has one, and on
// the installer's screens the countdown of write access under the title.
Rectangle {
    id: bar

    property string title
    property bool backVisible: false
    // What the back arrow means, in the user's language, for a screen reader.
    property string backName
    // Installer screens: the seconds left ("" under read-only access).
    property bool hasCountdown: false
    property string countdown
    signal back

    implicitHeight: Theme.touch + Theme.grid * 2 + (hasCountdown ? Theme.captionSize + Theme.grid : 0)
    color: Theme.surface

    VText {
        id: titleText
        objectName: "title"
        // Before the back arrow in the tree: the focus starts here as the screen opens, and Tab
        // goes on to the arrow.
        heading: true
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: bar.hasCountdown ? -(Theme.captionSize + Theme.grid) / 2 : 0
        width: parent.width - 2 * (Theme.touch + Theme.grid * 2)
        // A long title on a narrow phone takes two lines before it gets smaller.
        height: Theme.touch + Theme.grid
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: bar.title
        color: Theme.text
        font.pixelSize: Theme.titleSize
        font.bold: true
        fontSizeMode: Text.Fit
        minimumPixelSize: Theme.captionSize
        // The height holds two lines of the largest size that fits: a line count limit would
        // let the fitting keep a size whose third line is then cut.
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
    }

    // Escape on the screen presses it too (see ScreenHost).
    VTouchable {
        id: backArea
        objectName: "back"
        width: Theme.touch
        height: Theme.touch
        anchors.left: parent.left
        anchors.leftMargin: Theme.grid
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.backVisible
        enabled: bar.backVisible
        name: bar.backName
        onActivated: bar.back()

        // Made only where there is a way back: a text's font is loaded as the text is made,
        // shown or not.
        Loader {
            anchors.centerIn: parent
            active: bar.backVisible
            sourceComponent: VText {
                spoken: false
                text: "‹"
                color: Theme.text
                font.pixelSize: Theme.titleSize + 12
            }
        }

        TapHandler {
            onTapped: bar.back()
        }
    }

    Loader {
        id: countdownText
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: titleText.bottom
        active: bar.hasCountdown
        sourceComponent: VText {
            id: countdownLine
            // Said at its start and at 30, 10 and 0 seconds, not every second.
            property string said
            objectName: "countdown"
            Accessible.name: countdownLine.said
            onTextChanged: {
                const left = parseInt(countdownLine.text.replace(/[^0-9]/g, ""));
                if (countdownLine.said === "" || left === 30 || left === 10 || left === 0 || isNaN(left))
                    countdownLine.said = countdownLine.text;
            }
            color: Theme.home
            font.pixelSize: Theme.captionSize
            font.bold: true
        }
    }
    Binding {
        target: countdownText.item
        property: "text"
        value: bar.countdown
        when: countdownText.item !== null
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.outline
    }
}
