#pragma once

// The names that several layers share: the screens' transitions, text keys, page names and hook
// names. The dispatcher, the shell, the screens and the tests all spell them from here, so that a
// misspelt name fails to compile instead of routing nothing.

#include <QLatin1String>
#include <QObject>
#include <QString>
#include <cstddef>

// Names defined once in a .cpp file are made before any other file's statics, so that a static
// table built from them (a test's list of pages, say) never reads one still empty.
#if defined(__GNUC__)
#define VIGIL_NAMES_FIRST __attribute__((init_priority(101)))
#else
#define VIGIL_NAMES_FIRST
#endif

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
// dispatcher routes the panel's answers by it. Declared here and defined once in Names.cpp: as
// inline variables every file that included this one carried (and ran at start) the guarded
// initialisation of all of them.
namespace page {
#define VIGIL_PAGES(X)                                                                             \
    X(firstLanguage)                                                                               \
    X(theTitle)                                                                                    \
    X(theTitle_turnBack)                                                                           \
    X(sign_login)                                                                                  \
    X(userChange)                                                                                  \
    X(sign_register)                                                                               \
    X(forget)                                                                                      \
    X(newPW_forget)                                                                                \
    X(mainMenu)                                                                                    \
    X(eventList)                                                                                   \
    X(device_menu)                                                                                 \
    X(password_check)                                                                              \
    X(device_page_1)                                                                               \
    X(device_page_1_1)                                                                             \
    X(device_page_1_2)                                                                             \
    X(device_page_1_3)                                                                             \
    X(device_page_2)                                                                               \
    X(device_page_3)                                                                               \
    X(device_page_5)                                                                               \
    X(device_page_6)                                                                               \
    X(device_page_7)                                                                               \
    X(code_check)                                                                                  \
    X(setting_menu)                                                                                \
    X(setting_page_1)                                                                              \
    X(setting_page_1_zone_FF)                                                                      \
    X(setting_page_1_zone_1)                                                                       \
    X(setting_page_1_zone_5)                                                                       \
    X(setting_page_2)                                                                              \
    X(setting_page_2_dateSet)                                                                      \
    X(setting_page_2_timeSet)                                                                      \
    X(setting_page_2_utcSet)                                                                       \
    X(setting_page_3)                                                                              \
    X(setting_page_3_timePick_alarm)                                                               \
    X(setting_page_3_timePick_push)                                                                \
    X(setting_page_3_push)                                                                         \
    X(setting_page_4)                                                                              \
    X(setting_page_5)                                                                              \
    X(setting_page_6)                                                                              \
    X(setting_page_7)                                                                              \
    X(setting_page_8)                                                                              \
    X(setting_page_8_zone_FF)                                                                      \
    X(setting_page_8_zone_1)                                                                       \
    X(setting_page_8_zone_4)                                                                       \
    X(setting_page_9)                                                                              \
    X(setting_sheet)
#define VIGIL_DECLARE_NAME(name) extern const QString name;
VIGIL_PAGES(VIGIL_DECLARE_NAME)
} // namespace page

// Hook names of `_myFunc`: a screen registers its hook under one of them when it is created; the
// dispatcher and the shell call them.
namespace hook {
#define VIGIL_HOOKS(X)                                                                             \
    X(setValueFunc_mM)                                                                             \
    X(setValueFunc_mM_type)                                                                        \
    X(setValueFunc_mM_unread)                                                                      \
    X(setValueFunc_d5)                                                                             \
    X(setValueFunc_s1_zoneFF)                                                                      \
    X(setValueFunc_s2)                                                                             \
    X(setValueFunc_s2_picked)                                                                      \
    X(setValueFunc_s3)                                                                             \
    X(setValueFunc_s4)                                                                             \
    X(setValueFunc_s5)                                                                             \
    X(setValueFunc_s6)                                                                             \
    X(setValueFunc_s7)                                                                             \
    X(setValueFunc_s8_zoneFF)                                                                      \
    X(setValueFunc_s8_actionFF)                                                                    \
    X(setValueFunc_s9)                                                                             \
    X(countdownLabels_remove)                                                                      \
    X(setValueFunc_s1_nick)                                                                        \
    X(setValueFunc_s8_nick)                                                                        \
    X(_spin_spin_spin)
VIGIL_HOOKS(VIGIL_DECLARE_NAME)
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
