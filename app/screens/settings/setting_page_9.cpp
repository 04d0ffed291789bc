/*
 * Lists six languages and ticks the one the panel reports or the user has just chosen. choose()
 * writes the choice and ticks it ahead of the answer, while setValueFunc_s9() ticks what the panel
 * reports and confirms the setting. Both go through mark(), which keeps m_marked and the ticks in
 * step.
 */
#include "setting_page_9.h"

#include "App.h"

namespace vigil {

namespace {
const QString kLanguage = QStringLiteral("language");
}

setting_page_9::setting_page_9(App& app) : SettingsScreen(app) {
    const QStringList names = app.languageNames();
    for (int k = 1; k <= 6; ++k) {
        auto* row = new RowItem(QStringLiteral("lang%1").arg(k), this);
        // m_marked is still 0 here, so no row starts ticked; a missing name leaves its row's text
        // empty.
        row->setText(names.value(k - 1)).setTicked(k == m_marked);
        row->onActivate = [this, k] { choose(k); };
        m_rows << row;
    }
}

void setting_page_9::setUp() {
    declareSettings({kLanguage});
    hook(hook::setValueFunc_s9,
         [this](const QStringList& args) { setValueFunc_s9(args.value(0)); });
    redraw(snapshot::language);
    read(QStringLiteral("F800"));
}

void setting_page_9::setValueFunc_s9(const QString& data) {
    bool ok = false;
    // Read as hex: "03" marks row 3, while "0A" is 10 and is dropped like text that is no number.
    const int n = data.toInt(&ok, 16);
    if (!ok || n < 1 || n > 6) return;
    mark(n);
    confirmSetting(kLanguage);
}

// The screen declares a single setting, so the name needs no check.
void setting_page_9::showUnread(const QString&) {
    mark(0);
}

void setting_page_9::choose(int k) {
    if (k < 1 || k > 6 || !mayWrite()) return;
    if (isPending(kLanguage)) return; // one change at a time: the first one's answer decides
    // Row 3 sends "780103".
    write(QStringLiteral("78010%1").arg(k), kTurns, Expiry::ReopenReplayAlert, {snapshot::language},
          {kLanguage});
    mark(k);
}

void setting_page_9::mark(int k) {
    if (k == m_marked) return;
    m_marked = k;
    // Rows count from 0 and languages from 1; with k = 0 no row matches, which clears the ticks.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setTicked(i + 1 == k);
    Q_EMIT markedChanged();
}

} // namespace vigil
