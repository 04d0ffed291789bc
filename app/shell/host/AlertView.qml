import QtQuick
import Vigil

// The open alert, modal above every screen. Its texts may come from a server: plain text only.
Item {
    id: root

    required property Alerts alerts

    visible: alerts.open
    z: 2000

    // Escape answers with the button that does not act (the only one when there is one).
    Keys.onEscapePressed: root.alerts.answer(root.alerts.buttons.length - 1)

    // The layer is built the first time an alert opens, and kept: its texts' fonts and its
    // layouts need not load before the first screen shows.
    function build() {
        if (root.visible && layer.status === Loader.Null)
            layer.setSource("AlertCard.qml", {
                "alerts": root.alerts
            });
    }
    onVisibleChanged: root.build()
    Component.onCompleted: root.build()

    Loader {
        id: layer
        anchors.fill: parent
    }
}
