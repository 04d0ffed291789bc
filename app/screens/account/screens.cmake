list(APPEND VIGIL_SCREEN_SOURCES
    screens/account/AccountScreens.cpp
    screens/account/AccountForms.h screens/account/AccountForms.cpp
    screens/account/firstLanguage.h screens/account/firstLanguage.cpp
    screens/account/sign_login.h screens/account/sign_login.cpp
    screens/account/userChange.h screens/account/userChange.cpp
    screens/account/theTitle_turnBack.h screens/account/theTitle_turnBack.cpp
    screens/account/theTitle.h screens/account/theTitle.cpp
    screens/account/sign_register.h screens/account/sign_register.cpp
    screens/account/forget.h screens/account/forget.cpp
    screens/account/newPW_forget.h screens/account/newPW_forget.cpp
    # The controls' QML names (their models live in ui/, which is Quick-free). Listed here so that
    # the Vigil module registers them; every area's screens may use the controls.
    ui/ControlTypes.h
)
list(APPEND VIGIL_SCREEN_QML
    screens/account/firstLanguage.qml
    screens/account/sign_login.qml
    screens/account/userChange.qml
    screens/account/theTitle_turnBack.qml
    screens/account/theTitle.qml
    screens/account/sign_register.qml
    screens/account/forget.qml
    screens/account/newPW_forget.qml
)
