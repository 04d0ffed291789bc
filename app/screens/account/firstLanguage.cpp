#include "firstLanguage.h"

#include "App.h"

namespace vigil {

firstLanguage::firstLanguage(App& app) : Screen(app, QStringLiteral("firstLanguage")) {
    const QStringList names = app.languageNames();
    for (int k = 1; k <= names.size(); ++k) {
        auto* row = new RowItem(QStringLiteral("lang%1").arg(k), this);
        row->setText(names[k - 1]);
        row->onActivate = [this, k] { choose(k); };
        m_rows << row;
    }
}

void firstLanguage::create() {
    // Once this screen has shown, the first-run choice never shows again.
    app().record().myLanguage = 1;
    app().saveRecord();
    m_ticked = 1;
    m_rows.first()->setTicked(true);
}

void firstLanguage::choose(int k) {
    if (k < 1 || k > 6) return;
    m_ticked = k;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setTicked(i + 1 == k);
    Q_EMIT tickedChanged();
    app().record().myLanguage = k;
    app().saveRecord();
    app().setLanguage(k);
}

void firstLanguage::ok() {
    app().goTo(QStringLiteral("sign_login"));
}

} // namespace vigil
