import QtQuick
import Vigil

// A page's content that scrolls where it is taller than the window leaves it (a small phone, a
// phone on its side), with a thin bar that shows how far; the control the keyboard comes to is
// scrolled into view.
Flickable {
    id: scroller

    clip: true
    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height + 1

    function reveal(item: Item) {
        if (!item || !scroller.interactive)
            return;
        for (let p = item.parent; p; p = p.parent) {
            if (p !== scroller.contentItem)
                continue;
            const r = item.mapToItem(scroller.contentItem, 0, 0, item.width, item.height);
            const most = Math.max(0, scroller.contentHeight - scroller.height);
            if (r.y < scroller.contentY)
                scroller.contentY = Math.max(0, r.y - Theme.grid);
            else if (r.y + r.height > scroller.contentY + scroller.height)
                scroller.contentY = Math.min(most, r.y + r.height - scroller.height + Theme.grid);
            return;
        }
    }

    Connections {
        target: scroller.Window.window
        function onActiveFocusItemChanged() {
            scroller.reveal(scroller.Window.activeFocusItem);
        }
    }

    Rectangle {
        parent: scroller
        visible: scroller.interactive
        anchors.right: parent.right
        anchors.rightMargin: 2
        width: Theme.grid / 2
        y: scroller.visibleArea.yPosition * scroller.height
        height: scroller.visibleArea.heightRatio * scroller.height
        radius: width / 2
        color: Theme.outline
    }
}
