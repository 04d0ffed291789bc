import QtQuick
import Vigil

// The rows of a zone page. A row is built only while it is on the screen or about to scroll onto
// it: a page of 64 sensor rows would otherwise hold all of their controls at once.
ListView {
    id: rows

    // The item the keyboard is on, wherever it is in the window.
    readonly property Item keyboardOn: rows.Window.activeFocusItem

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // A row's height beyond each edge, so that a slow scroll finds the next row ready.
    cacheBuffer: 2 * Theme.touch + Theme.grid
    // No current row: the view would keep it built wherever the list is scrolled.
    currentIndex: -1

    // The row the keyboard moves to is scrolled onto the screen with its neighbours, so that the
    // next Tab finds the row after it built.
    onKeyboardOnChanged: {
        for (let i = rows.keyboardOn; i; i = i.parent) {
            if (i.parent !== rows.contentItem)
                continue;
            const at = rows.indexAt(i.x + i.width / 2, i.y + i.height / 2);
            if (at < 0)
                return;
            rows.positionViewAtIndex(Math.min(at + 1, rows.count - 1), ListView.Contain);
            rows.positionViewAtIndex(Math.max(at - 1, 0), ListView.Contain);
            rows.positionViewAtIndex(at, ListView.Contain);
            return;
        }
    }
}
