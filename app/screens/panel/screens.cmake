vigil_add_screen(panel mainMenu)
vigil_add_screen(panel eventList)
vigil_add_screen_parts(panel LastHeardLine.h LastHeardLine.cpp EventCsv.h EventCsv.cpp EventRow.h PanelQmlTypes.h
    eventSaveView.qml StateControl.qml AreaSwitch.qml MenuTab.qml StatusBlock.qml AreaRow.qml)
