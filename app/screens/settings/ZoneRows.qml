import QtQuick
import Vigil

// The rows of a zone page. A row is built only while it is on the screen or about to scroll onto
// it: a page of 64 sensor rows would otherwise hold all of their controls at once.
ListView {
    id: rows

    // The last control of a row the keyboard was on.
    property Item lastKeyboard: null

    // The row an item lies in; null outside the rows.
    function rowOf(item: Item): Item {
        for (let i = item; i; i = i.parent)
            if (i.parent === rows.contentItem)
                return i;
        return null;
    }
    function indexOf(row: Item): int {
        return rows.indexAt(row.x + row.width / 2, row.y + row.height / 2);
    }
    // The first (forward) or last control Tab reaches in the row at index, scrolled onto the
    // screen; null when the row has none.
    function stopIn(index: int, forward: bool): Item {
        rows.positionViewAtIndex(index, ListView.Contain);
        const row = rows.itemAtIndex(index);
        let found = null;
        for (let i = row ? row.nextItemInFocusChain(true) : null, n = 0; i && n < 50 && rows.rowOf(i) === row; ++n) {
            found = i;
            if (forward)
                break;
            i = i.nextItemInFocusChain(true);
        }
        return found;
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // A row's height beyond each edge, so that a slow scroll finds the next row ready.
    cacheBuffer: 2 * Theme.touch + Theme.grid
    // No current row: the view would keep it built wherever the list is scrolled.
    currentIndex: -1

    // Tab goes through the items in the order they were made, and the view makes rows as they
    // scroll in: a Tab from one row to another is steered to the next row that has a control,
    // built and scrolled onto the screen as needed. The row the keyboard is on stays on the
    // screen.
    function follow() {
        const now = rows.Window.activeFocusItem;
        const was = rows.lastKeyboard;
        const nowRow = rows.rowOf(now);
        const wasRow = rows.rowOf(was);
        rows.lastKeyboard = nowRow ? now : null;
        if (wasRow && wasRow !== nowRow && now) {
            const forward = was.nextItemInFocusChain(true) === now;
            const backward = !forward && was.nextItemInFocusChain(false) === now;
            if (forward || backward) {
                const step = forward ? 1 : -1;
                let target = null;
                for (let k = rows.indexOf(wasRow) + step; !target && k >= 0 && k < rows.count; k += step)
                    target = rows.stopIn(k, forward);
                if (target) {
                    rows.lastKeyboard = target;
                    target.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
                    return;
                }
            }
        }
        if (nowRow)
            rows.positionViewAtIndex(rows.indexOf(nowRow), ListView.Contain);
    }

    Connections {
        target: rows.Window.window
        function onActiveFocusItemChanged() {
            following.restart();
        }
    }

    // The next turn of the event loop, not a wait: the focus has come to rest by then.
    Timer {
        id: following
        interval: 0
        onTriggered: rows.follow()
    }
}
