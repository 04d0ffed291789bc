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

// A sensor-type code by its name; the panel's own codes 21/22 are both windows, 23/24 doors.
QString typeOf(int code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("none");
    case 0x01:
        return QStringLiteral("watch");
    case 0x02:
        return QStringLiteral("remote");
    case 0x10:
        return QStringLiteral("smoke");
    case 0x11:
        return QStringLiteral("gas");
    case 0x12:
        return QStringLiteral("heat");
    case 0x20:
        return QStringLiteral("pir");
    case 0x21:
    case 0x22:
        return QStringLiteral("window");
    case 0x23:
    case 0x24:
        return QStringLiteral("door");
    default:
        return QStringLiteral("other"); // a sensor, of a type the app has no name for
    }
}

// An action code's second digit; its first says whether the sensor is "partial".
const char* const kActionNames[] = {"off", "delay", "instant"};
} // namespace

// The settings one answer reports, by member; anything else in it says nothing.
QMap<QString, QJsonValue> decodeAnswer(const QString& family, const QString& member,
                                       const QString& message) {
    QMap<QString, QJsonValue> values;
    const QStringList names = namesOf(family);
    // Only what this family has, and only a value the setting takes.
    auto put = [&](const QString& name, const QJsonValue& value) {
        const Setting* s = settingNamed(name);
        if (s && names.contains(name) && accepts(*s, value)) values.insert(name, value);
    };
    const QString code = message.mid(32, 4).toUpper();
    auto is = [&](const QString& m, const char* c) {
        return member == m && code == QLatin1String(c);
    };
    const QString d = dataOf(message);

    if (is(snapshot::zones, "6141")) {
        // The first byte is not a slot.
        for (int slot = 1; slot <= 64; ++slot)
            if (const auto v = byteAt(d, slot))
                put(QStringLiteral("zone.%1").arg(slot), typeOf(*v));
    } else if (is(snapshot::actions, "6242")) {
        // The first two bytes are not slots.
        for (int slot = 1; slot <= 64; ++slot) {
            const auto v = byteAt(d, slot + 1);
            if (!v) continue;
            const int partial = *v >> 4, action = *v & 0xF;
            if (partial > 1 || action > 2) continue;
            put(QStringLiteral("action.%1").arg(slot),
                QString(QLatin1String(kActionNames[action]) +
                        (partial ? QStringLiteral("-partial") : QString())));
        }
    } else if (is(snapshot::delays, "0103")) {
        const char* const delays[] = {"delay.exit", "delay.entry", "delay.alarm"};
        for (int k = 0; k < 3; ++k)
            if (const auto v = byteAt(d, k)) put(QLatin1String(delays[k]), *v);
    } else if (is(snapshot::options, "300A") || is(snapshot::options, "300D")) {
        // The first byte is not an option; "01" is on, "02" off, anything else says nothing.
        for (const Option& o : kOptions) {
            const auto v = byteAt(d, o.position);
            if (v == 1 || v == 2) put(QLatin1String(o.name), *v == 1);
        }
    } else if (is(snapshot::phones, "1031")) {
        for (int slot = 1; slot <= 6; ++slot) {
            const QString wire = d.mid(2 + 16 * (slot - 1), 16);
            if (wire.size() == 16) put(QStringLiteral("phone.%1").arg(slot), dialOf(wire));
        }
    } else if (is(snapshot::sirenMode, "1801")) {
        const auto v = byteAt(d, 0);
        if (v == 1 || v == 2) put(QStringLiteral("siren.mode"), v == 1 ? "single" : "all");
    } else if (is(snapshot::sirenTime, "1901")) {
        if (const auto v = byteAt(d, 0)) put(QStringLiteral("siren.ringTime"), *v);
    } else if (is(snapshot::contacts, "6806")) {
        for (int i = 0; i < 5; ++i)
            if (const auto v = byteAt(d, i + 1)) put(QLatin1String(kInputs[i]), *v != 1);
    } else if (is(snapshot::language, "7801")) {
        const char* const languages[] = {"en", "de", "es", "fr", "it", "zh-Hant"};
        const auto v = byteAt(d, 0);
        if (v && *v >= 1 && *v <= 6) put(QStringLiteral("language"), languages[*v - 1]);
    }
    return values;
}

Sheet read(const QString& family, const QString& panelName, const QString& identity,
           const QDateTime& readAt, const Confirmed& confirmed, const PushSettings& push) {
    Sheet sheet{family, panelName, identity, readAt.toUTC(), {}};
    for (const QString& member : {snapshot::zones, snapshot::delays, snapshot::options,
                                  snapshot::phones, snapshot::sirenMode, snapshot::sirenTime,
                                  snapshot::contacts, snapshot::actions, snapshot::language}) {
        const auto m = confirmed(member);
        if (!m) continue;
        const auto values = decodeAnswer(family, member, *m);
        for (auto it = values.begin(); it != values.end(); ++it)
            sheet.values.insert(it.key(), it.value());
    }
    // A slot's action is a setting only where the screen shows one: a sensor of a type that
    // takes it. With the types not read, no action is known to be one.
    for (int slot = 1; slot <= 64; ++slot) {
        const QString zone = QStringLiteral("zone.%1").arg(slot);
        if (!takesAction(sheet.values.value(zone)))
            sheet.values.remove(QStringLiteral("action.%1").arg(slot));
    }
    const QStringList names = namesOf(family);
    auto put = [&](const QString& name, const QJsonValue& value) {
        const Setting* s = settingNamed(name);
        if (s && names.contains(name) && accepts(*s, value)) sheet.values.insert(name, value);
    };
    if (push.repeat) put(QStringLiteral("push.repeat"), *push.repeat);
    if (push.count) put(QStringLiteral("push.count"), *push.count);
    if (push.interval) put(QStringLiteral("push.interval"), *push.interval);
    return sheet;
}

} // namespace vigil::sheet
