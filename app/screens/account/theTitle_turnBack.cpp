#include "theTitle_turnBack.h"

#include "App.h"

namespace vigil {

theTitle_turnBack::theTitle_turnBack(App& app) : Screen(app, QStringLiteral("theTitle_turnBack")) {}

void theTitle_turnBack::create() {
    later(kDelayMs, QStringLiteral("theTitle"),
          [this] { app().goTo(QStringLiteral("theTitle"), Transition::CrossFade); });
}

} // namespace vigil
