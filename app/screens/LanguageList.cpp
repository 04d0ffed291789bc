#include "LanguageList.h"

#include "App.h"

namespace vigil {

LanguageList::LanguageList(App& app, QObject* owner, const std::function<void(int)>& touched) {
    const QStringList names = app.languageNames();
    for (int k = 1; k <= names.size(); ++k) {
        auto* row = new RowItem(QStringLiteral("lang%1").arg(k), owner);
        row->setText(names[k - 1]);
        row->onActivate = [touched, k] { touched(k); };
        m_rows << row;
    }
}

void LanguageList::tick(int k) {
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setTicked(i + 1 == k);
}

int LanguageList::ticked() const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->ticked()) return i + 1;
    // No language has the number 0, so it can mean that no row is ticked.
    return 0;
}

void LanguageList::choose(App& app, int k) {
    app.record().myLanguage = k;
    app.saveRecord();
    app.setLanguage(k);
}

} // namespace vigil
