#include "EventCsv.h"

namespace vigil::events {

namespace {
// How the service begins its notes, language by language. Alarms first: "#Panic! Raised by ..."
// is an alarm, not an arming.
const char* const kAlarmWords[] = {
    "alarm",   "fire",     "gas",        "panic",        "intrusion", "tamper", // en
    "feuer",   "panik",    "einbruch",   "sabotage",                            // de
    "alarma",  "incendio", "pánico",     "intrusión",                           // es
    "alarme",  "incendie", "gaz",        "panique",                             // fr
    "allarme", "panico",   "intrusione", "manomissione",                        // it
    "警報",    "火警",     "瓦斯",       "緊急",         "入侵",                // zh
};
const char* const kArmingWords[] = {
    "armed",    "disarmed",    "home armed",       // en
    "scharf",   "unscharf",    "intern scharf",    // de
    "armado",   "desarmado",   "armado en casa",   // es
    "armé",     "désarmé",     "armé partiel",     // fr
    "inserito", "disinserito", "inserito in casa", // it
    "設防",     "解除設防",    "在家設防",         // zh
};

bool beginsWithOneOf(const QString& text, const char* const* words, int n) {
    for (int i = 0; i < n; ++i)
        if (text.startsWith(QString::fromUtf8(words[i]), Qt::CaseInsensitive)) return true;
    return false;
}
} // namespace

Kind kindOf(const QString& eventText) {
    const QString text = eventText.trimmed();
    if (text.startsWith(QLatin1Char('#'))) return Kind::Alarm;
    if (beginsWithOneOf(text, kAlarmWords, int(std::size(kAlarmWords)))) return Kind::Alarm;
    if (beginsWithOneOf(text, kArmingWords, int(std::size(kArmingWords)))) return Kind::Arming;
    return Kind::Other;
}

QString csvField(const QString& text) {
    QString value = text;
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!value.isEmpty() && kFormulaStarts.contains(value.front()))
        value.prepend(QLatin1Char('\''));
    value.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QByteArray csv(const QStringList& messages) {
    QString out = QStringLiteral("\"date\",\"time\",\"text\"\r\n");
    for (const QString& m : messages) {
        // "yyyy-MM-dd HH:mm:ss text": the date, the time, and the text from character 21.
        out += csvField(m.left(10)) + QLatin1Char(',') + csvField(m.mid(11, 8)) + QLatin1Char(',') +
               csvField(m.mid(20)) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace vigil::events
