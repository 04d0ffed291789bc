#include "AccountForms.h"

#include "AsciiText.h"
#include "Record.h"

namespace vigil::account {

namespace {
// What an address's name and host are made of.
bool addressChar(QChar c) {
    return isAsciiLetterOrDigit(c) || c == u'.' || c == u'%' || c == u'+' || c == u'-';
}
} // namespace

bool emailLooksValid(const QString& text) {
    // Searched, not anchored: words around the address do not matter. Some address characters,
    // "@", more of them, then a dot and two letters or digits. Written out, not as a regular
    // expression: this would be the only one before the main menu, and the expression engine's
    // code and compiled pattern would be paged in for it.
    const qsizetype n = text.size();
    for (qsizetype at = text.indexOf(u'@', 1); at > 0; at = text.indexOf(u'@', at + 1)) {
        if (!addressChar(text[at - 1])) continue;
        // Every character between the "@" and the dot is an address character.
        for (qsizetype dot = at + 2; dot < n && addressChar(text[dot - 1]); ++dot)
            if (text[dot] == u'.' && dot + 2 < n && isAsciiLetterOrDigit(text[dot + 1]) &&
                isAsciiLetterOrDigit(text[dot + 2]))
                return true;
    }
    return false;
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
