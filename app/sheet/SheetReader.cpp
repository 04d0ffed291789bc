#include "SheetReader.h"

#include "Dispatcher.h"

namespace vigil::sheet {

namespace {
// The data of a message text: after the two identities and the code.
QString dataOf(const QString& m) {
    return m.mid(36);
}

// Byte i (0-based) of the data as a number; nothing when the answer is cut short or not hex.
std::optional<int> byteAt(const QString& data, int i) {
    if (data.size() < 2 * (i + 1)) return std::nullopt;
    bool ok = false;
    const int v = data.mid(2 * i, 2).toInt(&ok, 16);
    return ok ? std::optional<int>(v) : std::nullopt;
}

struct Option {
    const char* name;
    int position; // its place in the options answer, 1-based
};
const Option kOptions[] = {
    {"option.speaker", 1},
    {"option.buzzer", 2},
    {"option.alarm", 3},
    {"option.remoteOut", 4},
    {"option.remoteType", 5},
    {"option.anti", 6},
    {"option.help", 7},
    {"option.chime", 8},
    {"option.windowDoor", 9},
    {"option.alarmFollowUp1", 10},
    {"option.alarmFollowUp2", 11},
    {"option.alarmFollowUp3", 12},
};

// The inputs in the contacts answer's order: 50, 51, 52, 53, 54.
const char* const kInputs[] = {"input.arm", "input.help", "input.smoke", "input.burglary1",
                               "input.burglary2"};

QString dialOf(const QString& wire) {
    QString number;
    for (const QChar c : wire) {
        switch (c.toUpper().unicode()) {
        case 'F':
            break;
        case 'A':
            number += QLatin1Char('*');
            break;
        case 'B':
            number += QLatin1Char('#');
            break;
        case 'C':
            number += QLatin1Char(',');
            break;
        case 'D':
            number += QLatin1Char('+');
            break;
        default:
            if (c.isDigit()) number += c;
        }
    }
    return number;
}
} // namespace

Sheet read(const QString& family, const QString& panelName, const QString& identity,
           const QDateTime& readAt, const Confirmed& confirmed, const PushSettings& push) {
    Sheet sheet{family, panelName, identity, readAt.toUTC(), {}};
    const QStringList names = namesOf(family);
    // Only what this family has, and only a value the setting takes.
    auto put = [&](const QString& name, const QJsonValue& value) {
        const Setting* s = settingNamed(name);
        if (s && names.contains(name) && accepts(*s, value)) sheet.values.insert(name, value);
    };
    auto answer = [&](const QString& member, const char* code) -> std::optional<QString> {
        const auto m = confirmed(member);
        if (!m || m->mid(32, 4).compare(QLatin1String(code), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return dataOf(*m);
    };

    if (const auto d = answer(snapshot::delays, "0103")) {
        const char* const delays[] = {"delay.exit", "delay.entry", "delay.alarm"};
        for (int k = 0; k < 3; ++k)
            if (const auto v = byteAt(*d, k)) put(QLatin1String(delays[k]), *v);
    }
    auto options = answer(snapshot::options, "300A");
    if (!options) options = answer(snapshot::options, "300D");
    if (options) {
        // The first byte is not an option; "01" is on, "02" off, anything else says nothing.
        for (const Option& o : kOptions) {
            const auto v = byteAt(*options, o.position);
            if (v == 1 || v == 2) put(QLatin1String(o.name), *v == 1);
        }
    }
    if (const auto d = answer(snapshot::phones, "1031")) {
        for (int slot = 1; slot <= 6; ++slot) {
            const QString wire = d->mid(2 + 16 * (slot - 1), 16);
            if (wire.size() == 16) put(QStringLiteral("phone.%1").arg(slot), dialOf(wire));
        }
    }
    if (const auto d = answer(snapshot::sirenMode, "1801")) {
        const auto v = byteAt(*d, 0);
        if (v == 1 || v == 2) put(QStringLiteral("siren.mode"), v == 1 ? "single" : "all");
    }
    if (const auto d = answer(snapshot::sirenTime, "1901"))
        if (const auto v = byteAt(*d, 0)) put(QStringLiteral("siren.ringTime"), *v);
    if (const auto d = answer(snapshot::contacts, "6806")) {
        for (int i = 0; i < 5; ++i)
            if (const auto v = byteAt(*d, i + 1)) put(QLatin1String(kInputs[i]), *v != 1);
    }
    if (const auto d = answer(snapshot::language, "7801")) {
        const char* const languages[] = {"en", "de", "es", "fr", "it", "zh-Hant"};
        const auto v = byteAt(*d, 0);
        if (v && *v >= 1 && *v <= 6) put(QStringLiteral("language"), languages[*v - 1]);
    }
    if (push.repeat) put(QStringLiteral("push.repeat"), *push.repeat);
    if (push.count) put(QStringLiteral("push.count"), *push.count);
    if (push.interval) put(QStringLiteral("push.interval"), *push.interval);
    return sheet;
}

} // namespace vigil::sheet
