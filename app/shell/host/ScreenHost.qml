import QtQuick
import Vigil

// Shows the current screen's view and plays the transition the screen manager asked for.
Item {
    id: host

    required property App app
    property Item currentView: null
    readonly property ScreenManager manager: app.screens

    clip: true

    // The back arrow a finger could reach now: the last one shown (a layer's comes after its
    // screen's own).
    function backArrow(item: Item): VTouchable {
        let found = null;
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (!child.visible)
                continue;
            if (child.objectName === "back" && child.enabled && child instanceof VTouchable)
                found = child as VTouchable;
            const inner = host.backArrow(child);
            if (inner)
                found = inner;
        }
        return found;
    }

    // Escape that nothing on the screen took does what the title bar's back arrow does.
    Keys.onEscapePressed: {
        const arrow = host.currentView ? host.backArrow(host.currentView) : null;
        if (arrow)
            arrow.activated();
    }

    // The screen's heading (its title bar's title), if it shows one.
    function heading(item: Item): VText {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (!child.visible)
                continue;
            if (child instanceof VText && (child as VText).heading)
                return child as VText;
            const inner = host.heading(child);
            if (inner)
                return inner;
        }
        return null;
    }
    function named(item: Item, name: string): Item {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.objectName === name && child.visible && child.activeFocusOnTab)
                return child;
            const inner = host.named(child, name);
            if (inner)
                return inner;
        }
        return null;
    }
    // Untyped: the controls found on every screen of a row (tabs) are of the views' own types.
    function keepsKeyboard(control): bool {
        return control["keepsKeyboard"] === true;
    }
    // Of each screen left for another, the control the keyboard was on, for the way back.
    property var opener: ({})
    property string shownName

    function present() {
        const screen = host.manager.current;
        if (!screen)
            return;
        // A change while the last one still moves ends that one first: the view it was taking
        // away goes, where a restarted slide would leave it drawn and in Tab's reach for good.
        host.finishTransition();
        const was = host.Window.activeFocusItem;
        const mine = host.currentView && was && was.objectName !== "" && host.named(host.currentView, was.objectName) === was;
        if (mine)
            host.opener[host.shownName] = was.objectName;
        // A control found on every screen of a row of them (a tab) keeps the keyboard there.
        const kept = mine && host.keepsKeyboard(was) ? was.objectName : "";
        // Taking the focus from every field takes the keyboard away.
        host.forceActiveFocus();
        const component = Qt.createComponent(screen.qmlUrl);
        if (component.status !== Component.Ready) {
            console.warn("vigil: cannot draw", screen.name, component.errorString());
            return;
        }
        const old = host.currentView;
        const view = component.createObject(host, {
            "screen": screen,
            "width": host.width,
            "height": host.height
        });
        // The screen outlives every view of it.
        screen.drawnBy(view);
        host.currentView = view;
        host.shownName = screen.name;
        // A screen reader hears the new screen's title (the window's own name never changes);
        // back on a screen, the keyboard is on the control that opened the other one.
        const same = kept !== "" ? host.named(view, kept) : null;
        const back = same ? same : host.opener[screen.name] ? host.named(view, host.opener[screen.name]) : null;
        delete host.opener[screen.name];
        const start = back ? back : host.heading(view);
        if (start)
            start.forceActiveFocus(back ? Qt.TabFocusReason : Qt.OtherFocusReason);
        const kind = host.manager.transition;
        if (!old) {
            return;
        }
        if (kind === Names.None) {
            // Gone from sight and from Tab at once; the object goes at the end of the turn.
            old.visible = false;
            old.destroy();
            ViewCache.release(host);
            return;
        }
        outgoing.target = old;
        incoming.target = view;
        if (kind === Names.CrossFade) {
            view.opacity = 0;
            incoming.property = "opacity";
            incoming.from = 0;
            incoming.to = 1;
            outgoing.property = "opacity";
            outgoing.from = 1;
            outgoing.to = 0;
        } else {
            const sign = kind === Names.SlideLeft ? 1 : -1;
            incoming.property = "x";
            incoming.from = sign * host.width;
            incoming.to = 0;
            outgoing.property = "x";
            outgoing.from = 0;
            outgoing.to = -sign * host.width;
        }
        slide.restart();
    }

    // Brings a transition to its end at once: the automation door acts only on a screen at rest,
    // since a touch on a view still sliding in lands where it no longer is.
    function finishTransition() {
        if (slide.running)
            slide.complete();
    }

    onWidthChanged: if (currentView) currentView.width = width
    onHeightChanged: if (currentView) currentView.height = height

    Connections {
        target: host.manager
        function onCurrentChanged() {
            host.present();
        }
    }

    Component.onCompleted: present()

    // A field that lets go of the keyboard, or a layer whose opener is gone, leaves the focus with
    // the window itself: it comes back to the screen's title (a reader says where it is), else
    // here, where Tab and Escape work (once it has come to rest: a move passes through the window).
    function keepFocus() {
        const now = host.Window.activeFocusItem;
        if (now && now !== host.parent && now !== host.Window.contentItem)
            return;
        const title = host.currentView ? host.heading(host.currentView) : null;
        if (title)
            title.forceActiveFocus();
        else
            host.forceActiveFocus();
    }
    Connections {
        target: host.Window.window
        function onActiveFocusItemChanged() {
            settling.restart();
        }
    }

    // The next turn of the event loop, not a wait: the focus has come to rest by then.
    Timer {
        id: settling
        interval: 0
        onTriggered: host.keepFocus()
    }

    ParallelAnimation {
        id: slide
        NumberAnimation {
            id: incoming
            duration: host.manager.transitionMs
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            id: outgoing
            duration: host.manager.transitionMs
            easing.type: Easing.OutCubic
        }
        onFinished: {
            const gone = outgoing.target as Item;
            if (gone && gone !== host.currentView) {
                gone.visible = false;
                gone.destroy();
                ViewCache.release(host);
            }
            outgoing.target = null;
            incoming.target = null;
        }
    }
}
