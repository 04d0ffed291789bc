/*
 * Builds the menu rows for the panel's device type, opens the page behind a touched row, and on
 * the way back stops the countdown and, where needed, tells the panel before the main menu opens.
 */
#include "setting_menu.h"

#include "App.h"
#include "SettingMenuRows.h"

namespace vigil {

setting_menu::setting_menu(App& app) : SettingsScreen(app) {
    for (const settingmenu::Row* r : settingmenu::rowsOf(app.state()._myDeviceType)) {
        auto* row = new RowItem(settingmenu::idOf(*r), this);
        row->setText(app.text(r->title));
        row->setIcon(settingmenu::iconUrl(*r));
        row->onActivate = [this, number = r->number] { open(number); };
        m_rows << row;
    }
}

bool setting_menu::backVisible() const {
    return app().state()._myStatus != QLatin1String("nothing");
}

void setting_menu::open(int number) {
    for (const settingmenu::Row* r : settingmenu::rowsOf(app().state()._myDeviceType))
        if (r->number == number) return app().goTo(r->page, Transition::SlideLeft);
}

void setting_menu::back() {
    if (!backVisible() || m_left) return;
    // One way out: a second touch during the slide must not send a second "F000".
    m_left = true;
    app().settingTimer_cancel();
    // Only a master with `_myOnlyRead` at 0 sends this; after code_check's skipRead(), which sets
    // it to 1, leaving the menu sends nothing.
    if (app().state()._myStatus == QLatin1String("master") && app().state()._myOnlyRead == 0)
        send(QStringLiteral("F000"));
    app().goTo(page::mainMenu);
}

} // namespace vigil
