/*
 * Shows one switch per panel input and writes a turned switch to the panel as that input's contact
 * type. The constructor pairs each MySwitch with a ContactRow, and the two share a 1-based row
 * number that also picks the input code and the label. setUp() declares the rows' ids as settings
 * before it hooks the reports and starts the read. Reports come back through setValueFunc_s7(),
 * which moves the switch and confirms the row; a touch goes the other way through turned().
 */
#include "setting_page_7.h"

#include "App.h"

namespace vigil {

namespace {
// Read by row - 1 together with kLabels, so both tables must keep the same order: row 5 is input
// 50 with the arm label.
const char* const kInputs[] = {"51", "52", "53", "54", "50"};
const char* const kLabels[] = {"setting_menu_list_7_help", "setting_menu_list_7_smoke",
                               "setting_menu_list_7_bg1", "setting_menu_list_7_bg2",
                               "setting_menu_list_7_arm"};
} // namespace

QString ContactRow::stateText() const {
    if (pending()) return m_screen->app().text("change_pending"_tk);
    return unknown() ? m_screen->app().text("not_read_yet"_tk) : QString();
}

setting_page_7::setting_page_7(App& app) : SettingsScreen(app) {
    const int rows = app.state()._myDeviceType == QLatin1String("PN7214") ? 5 : 3;
    for (int r = 1; r <= rows; ++r) {
        // The callback carries the row number, so turned() knows which input to write.
        MySwitch::Options options{kSwitchWidth, 0, [this, r](int state) { turned(r, state); }};
        m_switches.push_back(std::make_unique<MySwitch>(app.scheduler(), options));
        // The row gets a plain pointer; m_switches owns the switch.
        auto* row = new ContactRow(
            QStringLiteral("input%1").arg(r), m_switches.back().get(),
            [this] { return readOnly(); }, this);
        row->setText(label(r));
        row->onShield = [this] { mayWrite(); };
        m_rows << row;
    }
}

setting_page_7::~setting_page_7() = default;

QString setting_page_7::inputOf(int row) {
    return row >= 1 && row <= 5 ? QLatin1String(kInputs[row - 1]) : QString();
}

QString setting_page_7::label(int row) const {
    if (row < 1 || row > rowCount()) return {};
    return app().text(QLatin1String(kLabels[row - 1]));
}

MySwitch* setting_page_7::switchAt(int row) const {
    return row >= 1 && row <= rowCount() ? m_switches[size_t(row - 1)].get() : nullptr;
}

void setting_page_7::setUp() {
    QStringList rows;
    for (const ContactRow* row : m_rows)
        rows << row->id();
    declareSettings(rows);
    hook(hook::setValueFunc_s7,
         [this](const QStringList& args) { setValueFunc_s7(args.value(0), args.value(1)); });
    redraw(snapshot::contacts);
    read(QStringLiteral("E801FF"), kReadDelayMs);
}

void setting_page_7::setValueFunc_s7(const QString& input, const QString& value) {
    // A report cut short says nothing of the inputs it does not reach; "01" is off, any other
    // value on.
    if (value.size() != 2) return;
    for (int r = 1; r <= rowCount(); ++r) {
        if (inputOf(r) != input) continue;
        // On a three-row panel a report for input 54 or 50 matches no row and changes nothing.
        switchAt(r)->setState(value != QLatin1String("01"));
        confirmSetting(m_rows[r - 1]->id());
    }
}

void setting_page_7::turned(int row, int state) {
    // The shields keep a read-only touch from reaching the switch; this is the last guard.
    if (!mayWrite()) {
        // The switch has already moved to the refused state, so the opposite one is set: a refused
        // 1 goes back to off.
        switchAt(row)->setState(state == 0);
        return;
    }
    // Row 1 turned on gives 6802, 51, 02, so "68025102"; row 4 turned off gives "68025401".
    write(QStringLiteral("6802") + inputOf(row) + (state == 1 ? "02" : "01"), kTurns,
          Expiry::ReopenReplayAlert, {snapshot::contacts}, {m_rows[row - 1]->id()});
}

} // namespace vigil
