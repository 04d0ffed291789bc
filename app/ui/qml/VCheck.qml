import QtQuick
import Vigil

// The check box: an outline, a mark when checked, and a touch area half as large again as the
// box. Touches go to the model; the view only shows its state.
Item {
    id: root

    required property CheckModel check
    readonly property bool checked: root.check.checked
    // The words beside the box, for a screen reader.
    property string label
    // The window's focus ring lies inside while this shows it.
    readonly property bool ringShown: root.activeFocus

    // Never smaller than a finger, however small the box is drawn.
    implicitWidth: Math.max(root.check.touchSize, Theme.touch)
    implicitHeight: Math.max(root.check.touchSize, Theme.touch)
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.label
    Accessible.checkable: true
    Accessible.checked: root.checked
    Accessible.onPressAction: root.check.tap()
    Accessible.onToggleAction: root.check.tap()
    Keys.onSpacePressed: root.check.tap()
    Keys.onReturnPressed: root.check.tap()
    Keys.onEnterPressed: root.check.tap()

    Rectangle {
        anchors.centerIn: parent
        width: root.check.size
        height: root.check.size
        radius: root.check.radius
        color: root.checked ? Theme.accent : "transparent"
        border.width: root.checked ? 0 : root.check.outlineWidth / 2
        border.color: Theme.textDim
    }

    StillPicture {
        anchors.centerIn: parent
        width: root.check.size
        height: root.check.size
        source: "qrc:/Vigil/pic/check_mark.png"
        visible: root.checked
    }

    TapHandler {
        onTapped: root.check.tap()
    }
}
