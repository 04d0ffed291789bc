#include "firstLanguage.h"

#include "App.h"

namespace vigil {

firstLanguage::firstLanguage(App& app)
    : Screen(app), m_languages(app, this, [this](int k) { choose(k); }) {}

void firstLanguage::create() {
    // Once this screen has shown, the first-run choice never shows again.
    app().record().myLanguage = 1;
    app().saveRecord();
    m_languages.tick(1);
}

void firstLanguage::choose(int k) {
    if (k < 1 || k > m_languages.rows().size()) return;
    m_languages.tick(k);
    Q_EMIT tickedChanged();
    LanguageList::choose(app(), k);
}

void firstLanguage::ok() {
    app().goTo(page::sign_login);
}

} // namespace vigil
