import QtQuick
import Vigil

// An area switch: "Zone i" and its On/Off state.
VTouchable {
    id: area

    property string label
    property bool on: true
    // Not reported by the panel yet, or a change on its way: the words say so, smaller.
    property bool known: true
    property bool pending: false
    property string stateText
    // Outside the home state the switches take no change: drawn quieter, still legible.
    property bool usable: true
    signal toggled
    // The row's type sizes (AreaRow gives the smallest its switches need), and the sizes at which
    // this switch's words fit its width.
    property real labelSize: Theme.captionSize
    property real stateSize: Theme.bodySize
    readonly property real labelFit: area.fit(Theme.captionSize, labelWords.advanceWidth)
    readonly property real stateFit: area.known ? area.fit(Theme.bodySize, stateWords.advanceWidth) : Theme.bodySize

    function fit(size: real, advance: real): real {
        return Math.max(Theme.captionSize - 3, size * Math.min(1, (area.width - Theme.grid - 2) / Math.max(1, advance)));
    }

    implicitHeight: Theme.touch + Theme.margin
    radius: Theme.radius
    color: areaTap.pressed ? Theme.outline : Theme.surfaceRaised
    border.width: 1
    border.color: area.on && area.usable ? Theme.home : Theme.outline
    name: area.label + " " + area.stateText
    Accessible.checkable: true
    Accessible.checked: area.on
    onActivated: area.toggled()

    Column {
        x: Theme.grid / 2
        width: parent.width - Theme.grid
        anchors.verticalCenter: parent.verticalCenter

        VText {
            spoken: false
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: area.label
            color: Theme.textDim
            font.pixelSize: area.labelSize
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.captionSize - 3
            elide: Text.ElideRight
        }

        VText {
            spoken: false
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            // The same height in every cell, whatever the words and their size.
            height: 2 * Math.ceil(Theme.captionSize * 1.3)
            verticalAlignment: Text.AlignVCenter
            text: area.stateText
            textFormat: Text.PlainText
            color: !area.known ? Theme.textDim : area.on && area.usable ? Theme.home : Theme.text
            opacity: area.pending ? Theme.pendingOpacity : 1
            font.pixelSize: area.known ? area.stateSize : Theme.captionSize
            font.bold: area.known
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.captionSize - 3
            wrapMode: area.known ? Text.NoWrap : Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    TextMetrics {
        id: labelWords
        font.pixelSize: Theme.captionSize
        text: area.label
    }
    TextMetrics {
        id: stateWords
        font.pixelSize: Theme.bodySize
        font.bold: true
        text: area.stateText
    }

    TapHandler {
        id: areaTap
        onTapped: area.toggled()
    }
}
