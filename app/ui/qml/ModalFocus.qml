import QtQuick
import "ModalStack.js" as ModalStack

// Keeps the keyboard with the layer this lies in while the layer shows (an alert, an editor over
// the dimmed screen): the focus moves in as the layer opens (to this item, which a screen reader
// reads as the dialog `name`), Tab and Shift+Tab go round inside it, and as it closes the focus
// goes back where it was. Put it first in the layer. Of two layers open, the one opened last
// keeps the keyboard. A layer's panel can be made only while `holding` (a Loader's `active`):
// it turns true before the focus moves in and false only once the focus is back where it was.
Item {
    id: trap

    property string name
    // A layer that is no dialog (the busy indicator) says only its name.
    property int role: Accessible.Dialog
    // From the layer's opening until the focus has gone back out of it.
    property bool holding: false
    // What takes the focus as the layer opens instead of this item.
    property Item initial: null
    property Item before: null
    property Item last: null

    Accessible.role: trap.role
    Accessible.name: trap.name
    Accessible.ignored: trap.name === ""

    function inside(item: Item): bool {
        for (let i = item; i; i = i.parent)
            if (i === trap.parent)
                return true;
        return false;
    }
    function first(): Item {
        const next = trap.nextItemInFocusChain(true);
        return next && trap.inside(next) ? next : trap;
    }
    function lastControl(): Item {
        const start = trap.first();
        let item = start;
        for (let n = 0; n < 500; ++n) {
            const next = item.nextItemInFocusChain(true);
            if (!next || next === start || !trap.inside(next))
                break;
            item = next;
        }
        return item;
    }
    function enter() {
        if (trap.initial && trap.initial.visible)
            trap.initial.forceActiveFocus();
        else
            trap.forceActiveFocus();
    }
    function open() {
        ModalStack.push(trap);
        trap.before = trap.Window.activeFocusItem;
        // Where the focus was is known before the panel is made.
        trap.holding = true;
        settling.restart();
    }
    // Where the focus went, once it has come to rest (a move passes through the window itself,
    // and a layer's controls show after this item does).
    function settle() {
        if (!trap.visible || !ModalStack.isTop(trap))
            return;
        const now = trap.Window.activeFocusItem;
        if (trap.inside(now)) {
            trap.last = now;
            return;
        }
        // Tab past the last control goes to the first, Shift+Tab past the first to the last.
        if (trap.last && now && trap.last.nextItemInFocusChain(true) === now)
            trap.first().forceActiveFocus(Qt.TabFocusReason);
        else if (trap.last && now && trap.last.nextItemInFocusChain(false) === now)
            trap.lastControl().forceActiveFocus(Qt.BacktabFocusReason);
        else
            trap.enter();
    }
    // Back where the keyboard was; a text field is not focused again (its keyboard would pop up).
    function close() {
        ModalStack.remove(trap);
        let back = trap.before;
        trap.before = null;
        trap.last = null;
        const now = trap.Window.activeFocusItem;
        if (!now || trap.inside(now)) {
            if (back instanceof TextInput)
                back = back.parent;
            if (back && back.visible && back.Window.window === trap.Window.window)
                back.forceActiveFocus();
            else if (trap.inside(trap.Window.activeFocusItem))
                // Where it came from is gone (the screen changed under the layer): the focus
                // leaves the hidden layer, where no key would reach, for the window to place.
                trap.Window.activeFocusItem.focus = false;
        }
        trap.holding = false;
    }

    onVisibleChanged: {
        if (trap.visible)
            trap.open();
        else
            trap.close();
    }
    Component.onCompleted: {
        if (trap.visible)
            trap.open();
    }
    Component.onDestruction: ModalStack.remove(trap)

    Connections {
        target: trap.Window.window
        enabled: trap.visible
        function onActiveFocusItemChanged() {
            settling.restart();
        }
    }

    // The next turn of the event loop, not a wait: the focus has come to rest by then.
    Timer {
        id: settling
        interval: 0
        onTriggered: trap.settle()
    }
}
