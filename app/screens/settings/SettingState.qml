import QtQuick
import Vigil

// One line under a settings title: the values below are not read from the panel yet, or a change
// is on its way to it. Says nothing while everything shown is what the panel reported.
VText {
    id: line

    required property SettingsScreen screen
    // The settings this line speaks for; empty: all of the screen's.
    property var settings: []
    readonly property bool pending: line.concerns(line.screen.pending)
    readonly property bool unread: line.concerns(line.screen.unread)

    function concerns(list) {
        if (line.settings.length === 0)
            return list.length > 0;
        for (let i = 0; i < list.length; ++i)
            if (line.settings.indexOf(list[i]) >= 0)
                return true;
        return false;
    }

    visible: line.pending || line.unread
    leftPadding: Theme.margin
    rightPadding: Theme.margin
    topPadding: Theme.grid
    bottomPadding: Theme.grid
    wrapMode: Text.Wrap
    color: Theme.textDim
    font.pixelSize: Theme.captionSize
    text: line.pending ? line.screen.t("change_pending") : line.screen.t("not_read_yet")
    Accessible.role: Accessible.StaticText
    Accessible.name: line.text
}
