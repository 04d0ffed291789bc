#pragma once

// The names that several layers share: the screens' transitions, text keys, page names and hook
// names. The dispatcher, the shell, the screens and the tests all spell them from here, so that a
// misspelt name fails to compile instead of routing nothing.

#include <QLatin1String>
#include <QObject>
#include <QString>
#include <cstddef>

namespace vigil {

namespace names {
Q_NAMESPACE

// How the screen host moves from one screen to the next. QML reads these by name.
enum class Transition { None, SlideLeft, SlideRight, CrossFade };
Q_ENUM_NS(Transition)

// The length of every screen transition; the host's animation and the release of the screen
// that was left both follow it.
inline constexpr int kTransitionMs = 300;
} // namespace names

using names::kTransitionMs;
using names::Transition;

// The name of a localized text. The rule for the whole code base, so that tst_texts can find
// every key in use and check that the table has it:
//   - C++ names a key only as a literal with this suffix: "ok"_tk;
//   - QML names a key only through the screen's (or app's) lookup: t("ok").
// A key built at run time (a prefix plus a number) escapes that check; list such keys as
// literals in a table instead.
struct TextKey {
    QLatin1String name;
};

constexpr TextKey operator""_tk(const char* s, std::size_t n) {
    return TextKey{QLatin1String(s, qsizetype(n))};
}

// Screen names. A screen registers under its own name and most set `_nowPage` to it; the
// dispatcher routes the panel's answers by it.
namespace page {
#define VIGIL_PAGE(name) inline const QString name = QStringLiteral(#name);
VIGIL_PAGE(firstLanguage)
VIGIL_PAGE(theTitle)
VIGIL_PAGE(theTitle_turnBack)
VIGIL_PAGE(sign_login)
VIGIL_PAGE(userChange)
VIGIL_PAGE(sign_register)
VIGIL_PAGE(forget)
VIGIL_PAGE(newPW_forget)
VIGIL_PAGE(mainMenu)
VIGIL_PAGE(eventList)
VIGIL_PAGE(device_menu)
VIGIL_PAGE(password_check)
VIGIL_PAGE(device_page_1)
VIGIL_PAGE(device_page_1_1)
VIGIL_PAGE(device_page_1_2)
VIGIL_PAGE(device_page_1_3)
VIGIL_PAGE(device_page_2)
VIGIL_PAGE(device_page_3)
VIGIL_PAGE(device_page_5)
VIGIL_PAGE(device_page_6)
VIGIL_PAGE(device_page_7)
VIGIL_PAGE(code_check)
VIGIL_PAGE(setting_menu)
VIGIL_PAGE(setting_page_1)
VIGIL_PAGE(setting_page_1_zone_FF)
VIGIL_PAGE(setting_page_1_zone_1)
VIGIL_PAGE(setting_page_1_zone_5)
VIGIL_PAGE(setting_page_2)
VIGIL_PAGE(setting_page_2_dateSet)
VIGIL_PAGE(setting_page_2_timeSet)
VIGIL_PAGE(setting_page_2_utcSet)
VIGIL_PAGE(setting_page_3)
VIGIL_PAGE(setting_page_3_timePick_alarm)
VIGIL_PAGE(setting_page_3_timePick_push)
VIGIL_PAGE(setting_page_3_push)
VIGIL_PAGE(setting_page_4)
VIGIL_PAGE(setting_page_5)
VIGIL_PAGE(setting_page_6)
VIGIL_PAGE(setting_page_7)
VIGIL_PAGE(setting_page_8)
VIGIL_PAGE(setting_page_8_zone_FF)
VIGIL_PAGE(setting_page_8_zone_1)
VIGIL_PAGE(setting_page_8_zone_4)
VIGIL_PAGE(setting_page_9)
VIGIL_PAGE(setting_sheet)
#undef VIGIL_PAGE
} // namespace page

// Hook names of `_myFunc`: a screen registers its hook under one of them when it is created; the
// dispatcher and the shell call them.
namespace hook {
#define VIGIL_HOOK(name) inline const QString name = QStringLiteral(#name);
VIGIL_HOOK(setValueFunc_mM)
VIGIL_HOOK(setValueFunc_mM_type)
VIGIL_HOOK(setValueFunc_mM_unread)
VIGIL_HOOK(setValueFunc_d5)
VIGIL_HOOK(setValueFunc_s1_zoneFF)
VIGIL_HOOK(setValueFunc_s2)
VIGIL_HOOK(setValueFunc_s2_picked)
VIGIL_HOOK(setValueFunc_s3)
VIGIL_HOOK(setValueFunc_s4)
VIGIL_HOOK(setValueFunc_s5)
VIGIL_HOOK(setValueFunc_s6)
VIGIL_HOOK(setValueFunc_s7)
VIGIL_HOOK(setValueFunc_s8_zoneFF)
VIGIL_HOOK(setValueFunc_s8_actionFF)
VIGIL_HOOK(setValueFunc_s9)
VIGIL_HOOK(countdownLabels_remove)
VIGIL_HOOK(setValueFunc_s1_nick)
VIGIL_HOOK(setValueFunc_s8_nick)
VIGIL_HOOK(_spin_spin_spin)
#undef VIGIL_HOOK
// The hooks of the numbered zone pages (zone 1-5 of the sensor types, 1-4 of the actions).
inline QString setValueFunc_s1_zone(int zone) {
    return QStringLiteral("setValueFunc_s1_zone%1").arg(zone);
}
inline QString setValueFunc_s8_zone(int zone) {
    return QStringLiteral("setValueFunc_s8_zone%1").arg(zone);
}
inline QString setValueFunc_s8_action(int zone) {
    return QStringLiteral("setValueFunc_s8_action%1").arg(zone);
}
} // namespace hook

} // namespace vigil
