#include "setting_page_4.h"

#include "App.h"

namespace vigil {

namespace {
bool isDial(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') ||
           c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('+');
}
} // namespace

setting_page_4::setting_page_4(App& app) : SettingsScreen(app) {
    for (int slot = 1; slot <= kSlots; ++slot) {
        auto* row = new RowItem(QStringLiteral("row%1").arg(slot), this);
        row->onActivate = [this, slot] { edit(slot); };
        // What the row's edit control is called, for a screen reader.
        row->setDetail(app.text("a11y_edit_number"_tk).arg(slot));
        m_rows << row;
    }
}

void setting_page_4::showNumber(int slot, const QString& number) {
    if (m_numbers[slot - 1] != number) {
        m_numbers[slot - 1] = number;
        Q_EMIT numbersChanged();
    }
    drawRow(slot);
}

void setting_page_4::drawRow(int slot) {
    const QString id = m_rows[slot - 1]->id();
    QString text = m_numbers[slot - 1];
    if (isUnread(id))
        text = app().text("not_read_yet"_tk);
    else if (isPending(id))
        text += QStringLiteral(" · ") + app().text("change_pending"_tk);
    m_rows[slot - 1]->setText(text);
}

void setting_page_4::showUnread(const QString& setting) {
    for (int slot = 1; slot <= kSlots; ++slot)
        if (m_rows[slot - 1]->id() == setting) showNumber(slot, QString());
}

void setting_page_4::setUp() {
    QStringList rows;
    for (const RowItem* row : m_rows)
        rows << row->id();
    declareSettings(rows);
    // Each row's words follow its look: not read yet, on its way, or the panel's number.
    connect(this, &SettingsScreen::lookChanged, this, [this] {
        for (int slot = 1; slot <= kSlots; ++slot)
            drawRow(slot);
    });
    for (int slot = 1; slot <= kSlots; ++slot)
        drawRow(slot);
    hook(hook::setValueFunc_s4,
         [this](const QStringList& args) { setValueFunc_s4(args.value(0), args.value(1)); });
    redraw(snapshot::phones);
    read(QStringLiteral("9001FF"), kReadDelayMs);
}

void setting_page_4::hide() {
    // An open editor goes with the screen.
    setEditing(0);
}

void setting_page_4::setValueFunc_s4(const QString& slot, const QString& number) {
    const int k = slot.toInt();
    if (k < 1 || k > kSlots) return;
    QString shown = number;
    shown.remove(QLatin1Char('F'));
    confirmSetting(m_rows[k - 1]->id());
    showNumber(k, shown);
}

QString setting_page_4::keep(const QString& typed) const {
    // The whole text is filtered, not only its last character: a pasted or inserted letter
    // would otherwise reach the panel as a message that is not hex.
    QString kept;
    for (const QChar c : typed) {
        if (kept.size() == kMaxDial) break;
        if (isDial(c)) kept.append(c);
    }
    return kept;
}

QString setting_page_4::wireOf(const QString& number) {
    QString wire;
    const QString dialled = number.left(kMaxDial);
    for (const QChar c : dialled) {
        switch (c.unicode()) {
        case '*':
            wire.append(QLatin1Char('A'));
            break;
        case '#':
            wire.append(QLatin1Char('B'));
            break;
        case ',':
            wire.append(QLatin1Char('C'));
            break;
        case '+':
            wire.append(QLatin1Char('D'));
            break;
        default:
            if (isDial(c)) wire.append(c);
        }
    }
    return wire + QString(kMaxDial - wire.size(), QLatin1Char('F'));
}

void setting_page_4::edit(int slot) {
    if (slot < 1 || slot > kSlots || !mayWrite()) return;
    setEditing(slot);
}

void setting_page_4::editorOk(const QString& text) {
    const int slot = m_editing;
    if (slot == 0) return;
    const QString number = keep(text);
    setEditing(0);
    // The panel answers a number it takes with its six numbers; until then the row says the
    // change is on its way, and without an answer it goes back to the stored number.
    write(QStringLiteral("10090%1").arg(slot) + wireOf(number), kTurns, Expiry::ReopenReplayAlert,
          {snapshot::phones}, {m_rows[slot - 1]->id()});
    showNumber(slot, number);
}

void setting_page_4::editorCancel() {
    setEditing(0);
}

void setting_page_4::setEditing(int slot) {
    if (slot == m_editing) return;
    m_editing = slot;
    Q_EMIT editingChanged();
}

} // namespace vigil
