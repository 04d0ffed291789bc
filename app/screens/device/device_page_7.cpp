#include "device_page_7.h"

#include "App.h"

namespace vigil {

device_page_7::device_page_7(App& app)
    : Screen(app), m_languages(app, this, [this](int k) { choose(k); }) {}

void device_page_7::create() {
    // The tick shows the stored choice; before any choice there is none.
    m_languages.tick(app().record().myLanguage);
}

void device_page_7::back() {
    app().goTo(page::device_menu, Transition::SlideRight);
}

void device_page_7::choose(int k) {
    if (k < 1 || k > m_languages.rows().size()) return;
    m_languages.tick(k);
    LanguageList::choose(app(), k);
}

} // namespace vigil
