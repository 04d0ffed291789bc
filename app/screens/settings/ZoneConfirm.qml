import QtQuick
import Vigil

// The zone pages' confirmation: a first line (none when empty), a question and two buttons over
// a dimmed page; the dimmed background closes it like "NO". Its panel is made only while it
// shows: a page holds it closed nearly all the time.
Item {
    id: confirm

    required property ZonePage screen
    // It lies over the dimmed page on purpose: what it covers is not a layout fault.
    readonly property bool coversScreen: true

    visible: confirm.screen.confirmOpen

    Keys.onEscapePressed: confirm.screen.no()

    ModalFocus {
        id: trap
        // Said as it opens: the first line ("Remove") and the question, as both are shown.
        name: confirm.screen.confirmFirst === "" ? confirm.screen.confirmQuestion
                                                 : confirm.screen.confirmFirst + " " + confirm.screen.confirmQuestion
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        opacity: Theme.scrimOpacity

        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
            onClicked: confirm.screen.no()
        }
    }

    Loader {
        id: panel
        anchors.centerIn: parent
        width: Math.min(confirm.width - 2 * Theme.margin, Theme.formWidth)
        active: trap.holding
        Component.onCompleted: panel.setSource(Qt.resolvedUrl("ZoneConfirmPanel.qml"), {
            "screen": confirm.screen
        })
    }
}
