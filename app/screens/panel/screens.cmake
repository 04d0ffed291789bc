vigil_add_screen(panel mainMenu)
vigil_add_screen(panel eventList)
