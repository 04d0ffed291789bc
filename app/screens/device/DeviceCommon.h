#pragma once

#include <QJsonObject>
#include <QString>

namespace vigil::device {

// The panel family by the service's device type, the same after sign-in, binding and joining.
inline QString familyOf(const QString& deviceType) {
    if (deviceType == QLatin1String("S")) return QStringLiteral("RL940");
    if (deviceType == QLatin1String("S1")) return QStringLiteral("S1");
    return QStringLiteral("PN7214");
}

inline bool isHexIdentity(const QString& id) {
    if (id.size() != 16) return false;
    for (const QChar c : id)
        if (!c.isDigit() && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')) &&
            !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    return true;
}

inline bool isDigits(const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// What a code or password field keeps of a typed text: at most max characters, and for the panel
// codes only the digits 0-9 (each goes on the wire as one hex digit).
inline QString keepTyped(const QString& text, int max, bool digitsOnly) {
    QString kept;
    for (const QChar c : text) {
        if (kept.size() >= max) break;
        if (digitsOnly && (c < QLatin1Char('0') || c > QLatin1Char('9'))) continue;
        kept += c;
    }
    return kept;
}

} // namespace vigil::device
