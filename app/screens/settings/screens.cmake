# The installer's screens.
vigil_add_screen_parts(settings SettingsScreen.h SettingsScreen.cpp SettingMenuRows.h SettingState.qml)
vigil_add_screen(settings code_check)
vigil_add_screen(settings setting_menu)
vigil_add_screen(settings setting_page_4)
vigil_add_screen(settings setting_page_6)
vigil_add_screen(settings setting_page_7)
vigil_add_screen(settings setting_page_9)
vigil_add_screen(settings setting_page_2 CLASSES setting_page_2 setting_page_2_dateSet setting_page_2_timeSet setting_page_2_utcSet)
vigil_add_screen_parts(settings ClockPicker.qml ZonePicker.qml)
vigil_add_screen(settings setting_page_3 CLASSES setting_page_3 setting_page_3_timePick_alarm setting_page_3_timePick_push)
vigil_add_screen_parts(settings PushRepeat.qml)
vigil_add_screen(settings setting_page_5)
# The zone families: sensor slots with their types, and what each sensor does.
vigil_add_screen_parts(settings ZoneCommon.h ZoneCommon.cpp ZonePage.h ZonePage.cpp
    ZoneHeader.qml ZoneConfirm.qml ZoneConfirmPanel.qml ZoneRows.qml
    ZoneNickPanel.qml ZoneActionRow.qml ZoneActionBoxes.qml ZoneNickButton.qml)
vigil_add_screen(settings setting_page_1)
vigil_add_screen(settings setting_page_1_zone CLASSES setting_page_1_zone_1 setting_page_1_zone_2
    setting_page_1_zone_3 setting_page_1_zone_4 setting_page_1_zone_5 setting_page_1_zone_FF)
vigil_add_screen(settings setting_page_8)
vigil_add_screen(settings setting_page_8_zone CLASSES setting_page_8_zone_1 setting_page_8_zone_2
    setting_page_8_zone_3 setting_page_8_zone_4 setting_page_8_zone_FF)
# The programming sheet: the whole configuration read, saved, loaded and applied.
vigil_add_screen_parts(settings SheetQmlTypes.h SheetSaveView.qml SheetOpenView.qml)
vigil_add_screen(settings setting_sheet)
