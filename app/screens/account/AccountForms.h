#pragma once

#include <QString>

namespace vigil::account {

// What the sign-in, registration and recovery screens share.

// Longest password the sign-in and registration fields keep while typing.
constexpr int kPasswordMax = 20;
// Longest server text shown in an alert: enough for any real message, short of a whole page.
constexpr int kAnswerShown = 300;

// True when an address of the form name@host.tld stands somewhere in text.
bool emailLooksValid(const QString& text);
// text cut to its first kPasswordMax characters.
QString cutPassword(const QString& text);
// An answer that is not JSON, as an alert shows it: runs of white space (an HTML page's line
// breaks and indentation) made single spaces, cut to kAnswerShown characters.
QString answerText(const QString& raw);

} // namespace vigil::account
