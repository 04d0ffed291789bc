pragma Singleton
import QtQuick

// The one place for colours, spacing, type sizes and radii.
QtObject {
    readonly property color background: "#000000"
    readonly property color surface: "#15171c"
    readonly property color surfaceRaised: "#20232a"
    readonly property color outline: "#343842"
    readonly property color text: "#f3f4f6"
    readonly property color textDim: "#a0a6b0"
    readonly property color accent: "#296ef0"
    readonly property color accentText: "#ffffff"
    readonly property color disarmed: "#2fb867"
    readonly property color home: "#f2a900"
    readonly property color armed: "#e5484d"
    readonly property color panic: "#a11d2a"
    readonly property color danger: "#ff6161"
    readonly property color dangerFill: "#b3262f"
    readonly property color scrim: "#000000"
    readonly property real scrimOpacity: 0.5
    // A control whose change is on its way to the panel.
    readonly property real pendingOpacity: 0.45
    readonly property color switchOff: "#4a4f5a"
    readonly property color knob: "#ffffff"
    readonly property color link: "#8ab8ff"
    // Where the keyboard is: bright on every surface and on the accent.
    readonly property color focusRing: "#ffd54a"

    readonly property int grid: 8
    readonly property int touch: 48
    readonly property int margin: 16
    readonly property int radius: 10
    readonly property int focusWidth: 3

    readonly property int titleSize: 22
    readonly property int bodySize: 16
    readonly property int captionSize: 13
    readonly property int heroSize: 30
    // Widest a form grows on a large screen.
    readonly property int formWidth: 480

    // A view's own fades (the screen transitions take their time from the screen manager).
    readonly property int fadeMs: 600

    // `maxWidth`: an item wider than width is scaled down uniformly to that width.
    function maxWidth(item: Item, width: real): Item {
        if (item && item.width > width && item.width > 0)
            item.scale = width / item.width;
        return item;
    }
}
