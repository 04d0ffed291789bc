/*
 * Builds the device menu for the user's role and routes each touch to the matching screen.
 * create() copies the role from the app state into m_status, and rowsOf() turns it into row
 * numbers. A row calls touchRow() with its number, which is tested against the same table before
 * the screen is left. Rows are built once, so a role change shows when the menu is next created.
 */
#include "device_menu.h"

#include "App.h"

namespace vigil {

namespace {
// The numbers identify rows and are not positions: for "nothing", row 6 is the second one shown.
// An unknown role gets no rows.
QList<int> rowsOf(const QString& status) {
    if (status == QLatin1String("nothing")) return {2, 6};
    if (status == QLatin1String("member")) return {1, 3, 4, 5, 7};
    if (status == QLatin1String("master")) return {1, 2, 3, 4, 5, 7};
    return {};
}
} // namespace

device_menu::device_menu(App& app) : Screen(app) {}

void device_menu::create() {
    AppState& s = app().state();
    s.loginInInIn = 1;
    app().busy().hide();
    s._nowPage = page::device_menu;
    // Takes the note out and leaves an empty string behind, so the next visit does not show it
    // again.
    m_note = std::exchange(s.doneNote, QString());

    m_status = s._myStatus;
    // Any status other than "nothing" counts as bound, even one that rowsOf() does not know.
    m_bound = m_status != QLatin1String("nothing");
    const bool master = m_status == QLatin1String("master");
    for (const int n : rowsOf(m_status)) {
        switch (n) {
        case 1:
            addRow(n, app().text("device_menu_list_1"_tk), true);
            break;
        case 2:
            addRow(n,
                   master ? app().text("device_menu_join"_tk) : app().text("device_menu_list_2"_tk),
                   true);
            break;
        case 3:
            addRow(n, app().text("device_menu_list_3"_tk), true);
            break;
        case 4:
            addRow(n, app().text("device_menu_list_4"_tk) + QLatin1Char(' ') + s._myDeviceName,
                   false);
            break;
        case 5:
            addRow(n, app().text("device_menu_list_5"_tk), true);
            break;
        case 6:
            addRow(n, app().text("device_menu_list_6"_tk), true);
            break;
        case 7:
            addRow(n, app().text("device_menu_list_7"_tk), true);
            break;
        }
    }

    app().func_checklogin();
    app().manageTime();
}

void device_menu::addRow(int n, const QString& text, bool touchable) {
    auto* row = new RowItem(QStringLiteral("row%1").arg(n), this);
    row->setText(text).setTouchable(touchable);
    row->onActivate = [this, n] { touchRow(n); };
    m_rows << row;
}

QStringList device_menu::rowIds() const {
    QStringList ids;
    for (const RowItem* r : m_rows)
        ids << r->id();
    return ids;
}

void device_menu::back() {
    if (m_bound) app().goTo(page::mainMenu, Transition::SlideRight);
}

void device_menu::unbind() {
    if (m_bound) app().goTo(page::password_check, Transition::SlideLeft);
}

void device_menu::signOut() {
    // The callback holds the app and not this screen, so a late answer does not depend on the menu
    // still existing.
    app().confirm("signOut_confirm"_tk, "yes"_tk, "no"_tk, [a = &app()](bool yes) {
        if (yes) a->signOut();
    });
}

void device_menu::touchRow(int n) {
    // The view can pass any number, so one outside this role's rows is dropped: 6 does nothing for
    // a master.
    if (!rowsOf(m_status).contains(n)) return;
    QString target;
    switch (n) {
    case 1:
        target = m_status == QLatin1String("master") ? page::device_page_1 : page::device_page_1_3;
        break;
    case 2:
        target = page::device_page_2;
        break;
    case 3:
        target = page::device_page_3;
        break;
    case 5:
        target = page::device_page_5;
        break;
    case 6:
        target = page::device_page_6;
        break;
    case 7:
        target = page::device_page_7;
        break;
    default:
        return; // row 4 only informs
    }
    app().goTo(target, Transition::SlideLeft);
}

} // namespace vigil
