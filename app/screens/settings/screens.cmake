# The installer's screens.
vigil_add_screen_parts(settings SettingsScreen.h SettingsScreen.cpp)
vigil_add_screen(settings code_check)
vigil_add_screen(settings setting_menu)
vigil_add_screen(settings setting_page_2 CLASSES setting_page_2 setting_page_2_dateSet setting_page_2_timeSet setting_page_2_utcSet)
vigil_add_screen_parts(settings ClockPicker.qml ZonePicker.qml)
