/*
 * Arms one delayed call on creation, whose callback cross-fades to the title page.
 */
#include "theTitle_turnBack.h"

#include "App.h"

namespace vigil {

theTitle_turnBack::theTitle_turnBack(App& app) : Screen(app) {}

void theTitle_turnBack::create() {
    later(kDelayMs, QStringLiteral("theTitle"),
          [this] { app().goTo(page::theTitle, Transition::CrossFade); });
}

} // namespace vigil
