import QtQuick
import QtQuick.Templates as T
import Vigil

// The window: the screen in view, with the busy indicator and the alerts above every screen.
T.ApplicationWindow {
    id: window

    required property App app

    width: 390
    height: 844
    visible: true
    title: "Vigil"
    color: Theme.background

    ScreenHost {
        id: screenHost
        objectName: "screenHost"
        anchors.fill: parent
        app: window.app
    }

    BusyView {
        anchors.fill: parent
        busy: window.app.busy
        waitText: window.app.screens.current ? window.app.screens.current.t("waiting") : ""
    }

    AlertView {
        anchors.fill: parent
        alerts: window.app.alerts
    }

    FocusRing {
        home: window.contentItem
    }
}
