import QtQuick
import Vigil

// The main menu's four area switches side by side, each with the state the panel reported.
Row {
    id: areas

    // Per area: its name, its state ("On", "Off", "Pending", anything else not known yet) and
    // the words for it.
    property var labels: []
    property var states: []
    property var texts: []
    // Outside the home state the switches take no change.
    property bool usable: true
    signal toggled(int area)

    // Each line of words in one size on all four, the size the longest needs on a narrow phone:
    // their lines stay level.
    readonly property real labelSize: Math.min(area1.labelFit, area2.labelFit, area3.labelFit, area4.labelFit)
    readonly property real stateSize: Math.min(area1.stateFit, area2.stateFit, area3.stateFit, area4.stateFit)

    // Each switch's share of the row.
    readonly property real cell: (width - 3 * spacing) / 4

    spacing: Theme.grid

    AreaSwitch {
        width: areas.cell
        id: area1
        objectName: "area1"
        label: areas.labels[0] ?? ""
        on: areas.states[0] === "On"
        known: areas.states[0] === "On" || areas.states[0] === "Off"
        pending: areas.states[0] === "Pending"
        stateText: areas.texts[0] ?? ""
        usable: areas.usable
        labelSize: areas.labelSize
        stateSize: areas.stateSize
        onToggled: areas.toggled(1)
    }
    AreaSwitch {
        width: areas.cell
        id: area2
        objectName: "area2"
        label: areas.labels[1] ?? ""
        on: areas.states[1] === "On"
        known: areas.states[1] === "On" || areas.states[1] === "Off"
        pending: areas.states[1] === "Pending"
        stateText: areas.texts[1] ?? ""
        usable: areas.usable
        labelSize: areas.labelSize
        stateSize: areas.stateSize
        onToggled: areas.toggled(2)
    }
    AreaSwitch {
        width: areas.cell
        id: area3
        objectName: "area3"
        label: areas.labels[2] ?? ""
        on: areas.states[2] === "On"
        known: areas.states[2] === "On" || areas.states[2] === "Off"
        pending: areas.states[2] === "Pending"
        stateText: areas.texts[2] ?? ""
        usable: areas.usable
        labelSize: areas.labelSize
        stateSize: areas.stateSize
        onToggled: areas.toggled(3)
    }
    AreaSwitch {
        width: areas.cell
        id: area4
        objectName: "area4"
        label: areas.labels[3] ?? ""
        on: areas.states[3] === "On"
        known: areas.states[3] === "On" || areas.states[3] === "Off"
        pending: areas.states[3] === "Pending"
        stateText: areas.texts[3] ?? ""
        usable: areas.usable
        labelSize: areas.labelSize
        stateSize: areas.stateSize
        onToggled: areas.toggled(4)
    }
}
