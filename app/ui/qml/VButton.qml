import QtQuick
import QtQuick.Controls.Basic
import Vigil

// The app's push button: at least one touch target high, label fitted to its width.
Button {
    id: control

    property bool primary: true
    // flat (Button's own): a text-only button for a way on that is not the screen's main action.

    implicitHeight: Theme.touch
    implicitWidth: Math.max(Theme.touch * 2, contentItem.implicitWidth + 2 * Theme.margin)
    font.pixelSize: Theme.bodySize

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.flat ? Theme.link : control.primary ? Theme.accentText : Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Theme.captionSize - 2
        elide: Text.ElideRight
        opacity: control.enabled ? 1 : 0.5
    }

    background: Rectangle {
        radius: Theme.radius
        visible: !control.flat || control.down
        color: control.flat ? Theme.surfaceRaised
                            : control.primary ? (control.down ? Qt.darker(Theme.accent, 1.3) : Theme.accent)
                                              : (control.down ? Theme.outline : Theme.surfaceRaised)
        border.color: control.primary || control.flat ? "transparent" : Theme.outline
    }
}
