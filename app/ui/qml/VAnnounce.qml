import QtQuick
import "ModalStack.js" as ModalStack

// A live region: a screen reader says its text whenever the text changes. Qt 6.4 has no call to
// announce something; an alert whose name changes (Qt sends the name change to the reader) is
// what the platforms' readers speak. Nothing is drawn.
//
// A reader such as Orca speaks only changes of what has the focus: with `focusTarget` (the line
// that shows the same words, focusable) the focus moves there as the text changes, and the
// reader says it. While a layer keeps the keyboard (the busy indicator, an alert) the focus goes
// there as the layer closes instead.
Item {
    id: live

    property string text
    property Item focusTarget: null

    Accessible.role: Accessible.AlertMessage
    Accessible.name: live.text

    onTextChanged: {
        const target = live.focusTarget;
        if (!target || live.text === "" || !target.visible)
            return;
        if (ModalStack.open.length > 0)
            ModalStack.open[ModalStack.open.length - 1].before = target;
        else
            target.forceActiveFocus(Qt.OtherFocusReason);
    }
}
