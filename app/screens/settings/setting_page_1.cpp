/*
 * Creates the countdown label of the family and moves straight on to a zone page; the label must
 * come first, because the zone pages look it up in their create().
 */
#include "setting_page_1.h"

#include "App.h"
#include "ZoneCommon.h"

namespace vigil {

setting_page_1::setting_page_1(App& app) : Screen(app) {}

void setting_page_1::create() {
    AppState& s = app().state();
    s._nowPage = name();
    FamilyLabel::create(app(), QStringLiteral("time_text_page_1"));
    if (s._myDeviceType == QLatin1String("RL940"))
        app().goTo(page::setting_page_1_zone_FF, Transition::SlideLeft);
    else if (s._myDeviceType == QLatin1String("PN7214"))
        app().goTo(page::setting_page_1_zone_5, Transition::SlideLeft);
}

} // namespace vigil
