import QtQuick
import Vigil

// One part of the main menu's tab bar.
VTouchable {
    id: tab

    property string label
    property string icon
    signal pressed
    // The bar's one type size (the main menu gives the smallest its tabs need), and the size at
    // which this label's longest word fits the tab.
    property real labelSize: Theme.captionSize
    readonly property real fitSize: Theme.captionSize * Math.min(1, (tab.width - Theme.grid) / Math.max(1, longest.advanceWidth))

    name: tab.label
    onActivated: tab.pressed()

    Rectangle {
        anchors.fill: parent
        color: tabTap.pressed ? Theme.surfaceRaised : "transparent"
    }

    // Icons on one line and labels from one line below them: a label of two lines grows
    // downwards instead of pushing its icon up.
    StillPicture {
        id: tabIcon
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: Theme.grid
        width: Theme.margin + Theme.grid
        height: width
        source: tab.icon
    }

    Text {
        anchors.top: tabIcon.bottom
        anchors.topMargin: Theme.grid / 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.grid / 2
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        text: tab.label
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: tab.labelSize
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    TextMetrics {
        id: longest
        font.pixelSize: Theme.captionSize
        text: tab.label.split(" ").reduce((a, b) => b.length > a.length ? b : a, "")
    }

    TapHandler {
        id: tabTap
        onTapped: tab.pressed()
    }
}
