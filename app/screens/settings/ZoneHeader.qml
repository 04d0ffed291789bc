import QtQuick
import Vigil

// The zone pages' header: on PN7214 panels "ZONE" with the tabs and the page's zone under them;
// the remove-zone cross where the page has one.
Rectangle {
    id: header

    required property ZonePage screen
    property bool removable: false
    signal removeZone

    // One tab; the tab of the page shown is drawn as selected.
    component ZoneTab: VTouchable {
        id: tab
        required property int number
        required property ZonePage page
        readonly property bool selected: tab.page.zone === tab.number
        // The tabs are on every page of the family: the page a tab opens has the keyboard on the
        // same tab (see ScreenHost).
        readonly property bool keepsKeyboard: true
        objectName: "tab" + tab.number
        visible: tab.number <= tab.page.tabs
        width: Theme.touch
        height: Theme.touch
        radius: Theme.radius
        color: tab.selected ? Theme.accent : Theme.surfaceRaised
        opacity: tab.page.inert && !tab.selected ? 0.5 : 1
        name: tab.page.t("zone") + " " + tab.number
        role: Accessible.PageTab
        Accessible.selected: tab.selected
        onActivated: tab.page.goTab(tab.number)

        Text {
            anchors.centerIn: parent
            text: tab.number
            textFormat: Text.PlainText
            color: tab.selected ? Theme.accentText : Theme.text
            font.pixelSize: Theme.bodySize
            font.bold: tab.selected
        }

        MouseArea {
            anchors.fill: parent
            onClicked: tab.page.goTab(tab.number)
        }
    }

    implicitHeight: (header.screen.tabs > 0 ? 2 * Theme.touch : Theme.touch) + Theme.grid
    color: Theme.background
    visible: header.screen.tabs > 0 || header.removable

    Row {
        id: tabRow
        visible: header.screen.tabs > 0
        // Untyped: a tab's number, -1 for anything else of the row.
        function numberOf(item): int {
            return item && item["number"] !== undefined ? item["number"] : -1;
        }
        // The arrows go from tab to tab, opening each as a tab row does.
        function step(by: int): bool {
            const focused = tabRow.Window.activeFocusItem;
            const from = focused && focused.parent === tabRow ? tabRow.numberOf(focused) : -1;
            if (from < 0 || header.screen.inert)
                return false;
            const to = Math.max(1, Math.min(header.screen.tabs, from + by));
            if (to === from)
                return true;
            for (let i = 0; i < tabRow.children.length; ++i)
                if (tabRow.numberOf(tabRow.children[i]) === to)
                    tabRow.children[i].forceActiveFocus(Qt.TabFocusReason);
            header.screen.goTab(to);
            return true;
        }
        Keys.onLeftPressed: event => event.accepted = tabRow.step(-1)
        Keys.onRightPressed: event => event.accepted = tabRow.step(1)
        anchors.left: parent.left
        anchors.leftMargin: Theme.margin
        anchors.top: parent.top
        anchors.topMargin: Theme.grid / 2
        // Closer together where five tabs of a finger's width would not fit (a small phone).
        spacing: Math.max(2, Math.min(Theme.grid, (header.width - 2 * Theme.margin - zoneWord.width - 5 * Theme.touch) / 5))

        Text {
            id: zoneWord
            height: Theme.touch
            verticalAlignment: Text.AlignVCenter
            text: "ZONE"
            textFormat: Text.PlainText
            color: Theme.textDim
            font.pixelSize: Theme.bodySize
            font.bold: true
        }

        ZoneTab { number: 1; page: header.screen }
        ZoneTab { number: 2; page: header.screen }
        ZoneTab { number: 3; page: header.screen }
        ZoneTab { number: 4; page: header.screen }
        ZoneTab { number: 5; page: header.screen }
    }

    VText {
        objectName: "zoneTitle"
        visible: header.screen.tabs > 0
        anchors.left: parent.left
        anchors.leftMargin: Theme.margin
        anchors.bottom: parent.bottom
        height: Theme.touch
        verticalAlignment: Text.AlignVCenter
        text: header.screen.zoneTitle
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: Theme.titleSize
        font.bold: true
    }

    VTouchable {
        objectName: "removeZone"
        visible: header.removable
        name: header.screen.zone === 0 ? header.screen.t("a11y_remove_all")
                                       : header.screen.t("a11y_remove").arg(header.screen.t("zone") + " " + header.screen.zone)
        onActivated: header.removeZone()
        anchors.right: parent.right
        anchors.rightMargin: Theme.grid
        anchors.bottom: parent.bottom
        width: Theme.touch
        height: Theme.touch
        opacity: header.screen.inert ? 0 : 1

        StillPicture {
            anchors.centerIn: parent
            source: "qrc:/Vigil/pic/icon_remove.png"
            width: Theme.touch / 2
            height: Theme.touch / 2
        }

        MouseArea {
            anchors.fill: parent
            onClicked: header.removeZone()
        }
    }
}
