#pragma once

#include "ScreenManager.h"

#include <QString>

namespace vigil {

class App;
class Screen;

// Tells the screen manager every screen this build has (generated from the screens.cmake lists).
void registerScreens(ScreenManager& screens);

// A screen class's registered name is its class name (every screen class has Q_OBJECT): the name
// the screen gives itself.
template <typename T> QString screenName() {
    QString name = QString::fromLatin1(T::staticMetaObject.className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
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
