#pragma once

#include "Screen.h"
#include "ScreenManager.h"

#include <QString>

namespace vigil {

class App;

// Tells the screen manager every screen this build has (generated from the screens.cmake lists).
void registerScreens(ScreenManager& screens);

// A screen class's registered name is its class name (every screen class has Q_OBJECT): the name
// the screen gives itself.
template <typename T> QString screenName() {
    // Without it the class would register under its base class's name.
    static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value, "a screen class needs Q_OBJECT");
    return Screen::nameOf(T::staticMetaObject);
}

template <typename T> void addScreen(ScreenManager& screens) {
    screens.registerScreen(screenName<T>(), [](App& app) -> Screen* {
        auto* screen = new T(app);
        Q_ASSERT_X(screen->name() == screenName<T>(), "addScreen",
                   "a screen's name is its class name");
        return screen;
    });
}

} // namespace vigil
