import QtQuick
import QtQuick.Templates as T
import Vigil

// The app's push button: at least one touch target high, label fitted to its width.
T.Button {
    id: control

    property bool primary: true
    // The window's focus ring lies inside while this shows it.
    readonly property bool ringShown: control.visualFocus
    readonly property real ringRadius: Theme.radius
    // flat (Button's own): a text-only button for a way on that is not the screen's main action.
    // A touch has begun: a finger down, or Enter or a screen reader's press, which stand for a
    // whole touch (Space is the button's own and presses it as a finger does).
    signal began

    padding: 6
    horizontalPadding: 8
    spacing: 6
    implicitHeight: Theme.touch
    implicitWidth: Math.max(Theme.touch * 2, contentItem.implicitWidth + 2 * Theme.margin)
    font.pixelSize: Theme.bodySize
    // A long label shrinks to fit, down to this size.
    readonly property int smallestLabel: Theme.captionSize - 2
    // The label as drawn where it is not the text a screen reader says: broken over two lines.
    property string shownText: ""
    // The lines a row of like buttons' labels take: a label of fewer lines stands where their
    // first line does, so that the row's baselines stay level.
    property int labelLines: 1

    function activate() {
        if (!control.enabled)
            return;
        control.began();
        control.clicked();
    }

    onPressedChanged: {
        if (control.pressed)
            control.began();
    }

    // Greyed out, it is no stop of the keyboard (a screen reader is told it is not focusable:
    // Qt 6.4 has no disabled state for it).
    focusPolicy: control.enabled ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: control.text
    Accessible.onPressAction: control.activate()
    Keys.onReturnPressed: control.activate()
    Keys.onEnterPressed: control.activate()

    contentItem: Text {
        // An empty last line puts a shorter label's first line where the row's others are.
        text: control.shownText !== "" ? control.shownText : control.labelLines > 1 ? control.text + "\n " : control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.flat ? Theme.link : control.primary ? Theme.accentText : Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: control.smallestLabel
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
