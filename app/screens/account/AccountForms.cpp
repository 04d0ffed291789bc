/*
 * Checks and trims what the account screens take in and show. These functions keep no state; the
 * record is changed only in memory, and the caller saves it.
 */
#include "AccountForms.h"

#include "Record.h"

#include <QRegularExpression>

namespace vigil::account {

bool emailLooksValid(const QString& text) {
    // Searched, not anchored: words around the address do not matter.
    static const QRegularExpression pattern(
        QStringLiteral("[A-Za-z0-9.%+-]+@[A-Za-z0-9.%+-]+\\.[A-Za-z0-9]{2,}"));
    return pattern.match(text).hasMatch();
}

QString cutPassword(const QString& text) {
    return text.size() > kPasswordMax ? text.left(kPasswordMax) : text;
}

bool replaceSavedPassword(Record& record, const QString& email, const QString& password) {
    if (email.isEmpty()) return false;
    bool changed = false;
    // An empty password means none was kept, so it stays empty.
    if (record.myEmail == email && !record.myPassword.isEmpty() && record.myPassword != password) {
        record.myPassword = password;
        changed = true;
    }
    for (SavedAccount& a : record.myUser) {
        if (a.mail != email || a.PW.isEmpty() || a.PW == password) continue;
        a.PW = password;
        changed = true;
    }
    return changed;
}

QString answerText(const QString& raw) {
    // The first cut bounds the work: of 5000 characters 1200 are simplified, then at most 300 and
    // the ellipsis remain.
    QString shown = raw.left(kAnswerShown * 4).simplified();
    if (shown.size() > kAnswerShown) shown = shown.left(kAnswerShown) + QStringLiteral("…");
    return shown;
}

} // namespace vigil::account
