#pragma once

#include <QLatin1String>
#include <cstddef>

namespace vigil {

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

} // namespace vigil
