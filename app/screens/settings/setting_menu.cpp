/*
 * Builds the menu from the device type and leads to the settings screens or back to the main menu.
 * The constructor makes the rows once, each with its page number bound into the handler that calls
 * open().
 */
#include "setting_menu.h"

#include "App.h"

namespace vigil {

setting_menu::setting_menu(App& app) : SettingsScreen(app) {
    for (int page : rowsOf(app.state()._myDeviceType)) {
        auto* row = new RowItem(QStringLiteral("page%1").arg(page), this);
        row->setText(app.text(QStringLiteral("setting_menu_list_%1").arg(page)));
        row->onActivate = [this, page] { open(page); };
        m_rows << row;
    }
}

QList<int> setting_menu::rowsOf(const QString& deviceType) {
    if (deviceType == QLatin1String("PN7214")) return {1, 2, 3, 4, 5, 6, 7, 8, 9};
    if (deviceType == QLatin1String("RL940")) return {1, 2, 3, 7, 8, 9};
    return {};
}

bool setting_menu::backVisible() const {
    return app().state()._myStatus != QLatin1String("nothing");
}

void setting_menu::open(int page) {
    // The family is checked again here because open() can also be called from QML with a number
    // that has no row.
    if (!rowsOf(app().state()._myDeviceType).contains(page)) return;
    app().goTo(QStringLiteral("setting_page_%1").arg(page), Transition::SlideLeft);
}

void setting_menu::back() {
    if (!backVisible() || m_left) return;
    // One way out: a second touch during the slide must not send a second "F000".
    m_left = true;
    app().settingTimer_cancel();
    // Only a master that holds write access has something to end, so a read-only visit leaves
    // without a message.
    if (app().state()._myStatus == QLatin1String("master") && app().state()._myOnlyRead == 0)
        send(QStringLiteral("F000"));
    app().goTo(page::mainMenu);
}

} // namespace vigil
