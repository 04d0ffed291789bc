/*
 * Passes straight on to a zone page chosen by device type, after recording itself as the current
 * page; a type other than the two tested goes nowhere.
 */
#include "setting_page_8.h"

#include "App.h"
#include "ZoneCommon.h"

namespace vigil {

setting_page_8::setting_page_8(App& app) : Screen(app) {}

void setting_page_8::create() {
    AppState& s = app().state();
    s._nowPage = name();
    FamilyLabel::create(app(), QStringLiteral("time_text_page_8"));
    if (s._myDeviceType == QLatin1String("RL940"))
        app().goTo(page::setting_page_8_zone_FF, Transition::SlideLeft);
    else if (s._myDeviceType == QLatin1String("PN7214"))
        app().goTo(page::setting_page_8_zone_4, Transition::SlideLeft);
}

} // namespace vigil
