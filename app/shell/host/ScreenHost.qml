import QtQuick
import Vigil

// Shows the current screen's view and plays the transition the screen manager asked for.
Item {
    id: host

    required property App app
    property Item currentView: null
    readonly property ScreenManager manager: app.screens

    clip: true

    function present() {
        const screen = host.manager.current;
        if (!screen)
            return;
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
        host.currentView = view;
        const kind = host.manager.transition;
        if (!old) {
            return;
        }
        if (kind === Names.None) {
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

    onWidthChanged: if (currentView) currentView.width = width
    onHeightChanged: if (currentView) currentView.height = height

    Connections {
        target: host.manager
        function onCurrentChanged() {
            host.present();
        }
    }

    Component.onCompleted: present()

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
            if (outgoing.target && outgoing.target !== host.currentView) {
                outgoing.target.destroy();
                ViewCache.release(host);
            }
            outgoing.target = null;
            incoming.target = null;
        }
    }
}
