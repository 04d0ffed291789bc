# The installer's screens.
vigil_add_screen_parts(settings SettingsScreen.h SettingsScreen.cpp)
vigil_add_screen(settings code_check)
vigil_add_screen(settings setting_menu)
vigil_add_screen(settings setting_page_4)
vigil_add_screen(settings setting_page_6)
vigil_add_screen(settings setting_page_7)
vigil_add_screen(settings setting_page_9)
