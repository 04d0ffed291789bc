#include "theTitle.h"

#include "App.h"

namespace vigil {

theTitle::theTitle(App& app) : Screen(app) {}

void theTitle::create() {
    app().state()._nowPage = name();
    // The ring's turn is the screen's only wait; the view turns it in the same time.
    later(kTurnMs, QStringLiteral("theTitle"), [this] { turnEnded(); });
}

// The next screen simply replaces the title: no transition is named for it.
void theTitle::turnEnded() {
    AppState& s = app().state();
    const Record& r = app().record();
    const QString next = r.myLanguage == 0 ? page::firstLanguage : page::sign_login;
    if (s._pushGOT != 1 && (!r.myGCM.isEmpty() || !r.myAPNS.isEmpty())) {
        // A token from an earlier run serves until this run's arrives.
        s._myGCM = r.myGCM;
        s._myAPNS = r.myAPNS;
        s._pushGOT = 1;
        app().goTo(page::sign_login, Transition::None);
        return;
    }
    app().goTo(next, Transition::None);
}

} // namespace vigil
