#pragma once

#include <QChar>

namespace vigil {

// An ASCII letter or digit: what names from outside keep to where they become file names or
// parts of an address. Compared by hand, not by a regular expression, whose library would be
// loaded for it.
constexpr bool isAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

} // namespace vigil
