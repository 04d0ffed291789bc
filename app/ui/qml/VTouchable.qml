import QtQuick

// Something a person touches that is not one of the kit's controls (a tile, a tab, an icon):
// Tab reaches it, Space and Enter act on it, a screen reader says its name and can press it,
// and the ring shows while the keyboard is on it. The touch itself stays the view's own.
Rectangle {
    id: touchable

    // What a screen reader says: the words shown, or what an icon means.
    property string name
    property int role: Accessible.Button
    // The window's focus ring lies inside while this shows it.
    readonly property bool ringShown: touchable.activeFocus
    readonly property real ringRadius: touchable.radius
    // Space, Enter and a screen reader's press, while the keyboard may reach it.
    signal activated

    function act() {
        if (touchable.activeFocusOnTab && touchable.enabled)
            touchable.activated();
    }

    color: "transparent"
    activeFocusOnTab: touchable.opacity > 0
    Accessible.role: touchable.role
    Accessible.name: touchable.name
    Accessible.focusable: true
    Accessible.onPressAction: touchable.act()
    Keys.onSpacePressed: touchable.act()
    Keys.onReturnPressed: touchable.act()
    Keys.onEnterPressed: touchable.act()
}
