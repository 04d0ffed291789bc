# The installer's screens.
vigil_add_screen_parts(settings SettingsScreen.h SettingsScreen.cpp)
vigil_add_screen(settings code_check)
vigil_add_screen(settings setting_menu)
