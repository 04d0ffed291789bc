#include "device_page_7.h"

#include "App.h"

namespace vigil {

device_page_7::device_page_7(App& app) : Screen(app, QStringLiteral("device_page_7")) {
    const QStringList names = app.languageNames();
    for (int k = 1; k <= names.size(); ++k) {
        auto* row = new RowItem(QStringLiteral("lang%1").arg(k), this);
        row->setText(names[k - 1]);
        row->onActivate = [this, k] { choose(k); };
        m_rows << row;
    }
}

void device_page_7::create() {
    // The tick shows the stored choice; before any choice there is none.
    const int chosen = app().record().myLanguage;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setTicked(i + 1 == chosen);
}

int device_page_7::ticked() const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->ticked()) return i + 1;
    return 0;
}

void device_page_7::back() {
    app().goTo(QStringLiteral("device_menu"), Transition::SlideRight);
}

void device_page_7::choose(int k) {
    if (k < 1 || k > m_rows.size()) return;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setTicked(i + 1 == k);
    app().record().myLanguage = k;
    app().saveRecord();
    app().setLanguage(k);
}

} // namespace vigil
