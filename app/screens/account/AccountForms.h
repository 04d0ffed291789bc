#pragma once

#include <QString>

namespace vigil {
class Record;
}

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
// After a password change of the account email: wherever the record keeps that account's
// password, it keeps the new one instead (so that sign-in does not offer the old one). True when
// something changed (the record still has to be saved).
bool replaceSavedPassword(Record& record, const QString& email, const QString& password);
// An answer that is not JSON, as an alert shows it: runs of white space (an HTML page's line
// breaks and indentation) made single spaces, cut to kAnswerShown characters.
QString answerText(const QString& raw);

} // namespace vigil::account
