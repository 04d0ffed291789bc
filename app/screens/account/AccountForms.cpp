#include "AccountForms.h"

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

QString answerText(const QString& raw) {
    QString shown = raw.left(kAnswerShown * 4).simplified();
    if (shown.size() > kAnswerShown) shown = shown.left(kAnswerShown) + QStringLiteral("…");
    return shown;
}

} // namespace vigil::account
