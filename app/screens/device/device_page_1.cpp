/*
 * Offers the code and password screens that fit the bound panel's type and opens one when the arm
 * state allows it. rowsOf() serves both create(), which builds the rows, and touchRow(), which
 * tests the number again against the type held at that moment.
 */
#include "device_page_1.h"

#include "App.h"

namespace vigil {

namespace {
// "RL940" leaves out row 2, and a type not named here, such as "S1", gets an empty menu.
QList<int> rowsOf(const QString& deviceType) {
    if (deviceType == QLatin1String("PN7214")) return {1, 2, 3};
    if (deviceType == QLatin1String("RL940")) return {1, 3};
    return {};
}
} // namespace

device_page_1::device_page_1(App& app) : Screen(app) {}

void device_page_1::create() {
    app().state()._nowPage = page::device_page_1;
    for (const int n : rowsOf(app().state()._myDeviceType)) {
        auto* row = new RowItem(QStringLiteral("row%1").arg(n), this);
        row->setText(n == 1   ? app().text("device_menu_list_1_list_1"_tk)
                     : n == 2 ? app().text("device_menu_list_1_list_2"_tk)
                              : app().text("device_menu_list_1_list_3"_tk));
        row->onActivate = [this, n] { touchRow(n); };
        m_rows << row;
    }
}

QStringList device_page_1::rowIds() const {
    QStringList ids;
    for (const RowItem* r : m_rows)
        ids << r->id();
    return ids;
}

void device_page_1::back() {
    app().goTo(page::device_menu, Transition::SlideRight);
}

void device_page_1::touchRow(int n) {
    if (!rowsOf(app().state()._myDeviceType).contains(n)) return;
    const int arm = app().state()._myArm;
    // The state is read at each touch, so a change while the menu is open counts. The account
    // password row is held back too.
    if (arm != 1 && arm != 99) {
        app().alert("please_disarm"_tk);
        return;
    }
    const QString target = n == 1   ? page::device_page_1_1
                           : n == 2 ? page::device_page_1_2
                                    : page::device_page_1_3;
    app().goTo(target, Transition::SlideLeft);
}

} // namespace vigil
