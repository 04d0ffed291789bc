#include "PanelEmulator.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace vigil::sim {

namespace {

const QString kAccepted = QStringLiteral("AC01AC");
const QString kRefused = QStringLiteral("AC01AE");
const QString kBadValue = QStringLiteral("AC01AB");
const QString kFailed = QStringLiteral("AC01AF");

// The option numbers in the order the panel reports them.
const QStringList kOptionOrder = {"01", "02", "03", "04", "05", "80",
                                  "81", "82", "83", "06", "07", "08"};
const QStringList kContactOrder = {"50", "51", "52", "53", "54"};
const QStringList kActionCodes = {"00", "01", "02", "10", "11", "12"};

QString hex2(int value) {
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

bool isHexText(const QString& text) {
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

bool isByte(const QString& text) {
    return text.size() == 2 && isHexText(text);
}

int hexValue(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    return ok ? v : -1;
}

QString byteAt(const QString& data, int k) {
    return data.mid(2 * k, 2);
}

// A code on the wire: up to six digits, then "F" to six places. Empty optional when the text is
// not of that form.
std::optional<QString> parseCode(const QString& wire) {
    if (wire.size() != 6) return std::nullopt;
    QString digits;
    bool filler = false;
    for (QChar c : wire) {
        if (c == QLatin1Char('F')) {
            filler = true;
        } else if (c.isDigit() && c.unicode() < 128 && !filler) {
            digits.append(c);
        } else {
            return std::nullopt;
        }
    }
    return digits;
}

QString padCode(const QString& code) {
    return code + QString(6 - code.size(), QLatin1Char('F'));
}

bool isDialText(const QString& text) {
    if (text.size() != 16) return false;
    for (QChar c : text)
        if (!QStringLiteral("0123456789ABCDF").contains(c)) return false;
    return true;
}

bool isCode(const QString& code) {
    if (code.isEmpty() || code.size() > 6) return false;
    for (QChar c : code)
        if (!(c.isDigit() && c.unicode() < 128)) return false;
    return true;
}

QString guessType(const QString& nickname) {
    const QString n = nickname.toLower();
    const auto has = [&n](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (n.contains(QLatin1String(w))) return true;
        return false;
    };
    if (has({"smoke"})) return QStringLiteral("10");
    if (has({"gas"})) return QStringLiteral("11");
    if (has({"heat", "fire"})) return QStringLiteral("12");
    if (has({"remote", "fob", "key"})) return QStringLiteral("02");
    if (has({"watch", "pendant"})) return QStringLiteral("01");
    if (has({"window"})) return QStringLiteral("21");
    if (has({"gate", "garage"})) return QStringLiteral("24");
    if (has({"door"})) return QStringLiteral("23");
    return QStringLiteral("20"); // a motion sensor watches most rooms
}

QString defaultAction(const QString& type) {
    return (type == QLatin1String("23") || type == QLatin1String("24")) ? QStringLiteral("01")
                                                                        : QStringLiteral("02");
}

QString actorText(const QString& who) {
    return who.isEmpty() ? QStringLiteral("at the keypad") : QStringLiteral("by ") + who;
}

} // namespace

QStringList PanelOutput::texts() const {
    QStringList list;
    for (const Answer& a : answers)
        list.append(a.text);
    return list;
}

PanelFamily familyOf(const QString& deviceType) {
    if (deviceType == QLatin1String("S")) return PanelFamily::RL940;
    if (deviceType == QLatin1String("S1")) return PanelFamily::S1;
    return PanelFamily::PN7214;
}

PanelEmulator::PanelEmulator(const QString& panelId, const QString& deviceType)
    : m_id(panelId.toUpper()), m_family(familyOf(deviceType)) {
    initialise({}, QDateTime::currentMSecsSinceEpoch());
}

void PanelEmulator::initialise(const QStringList& nicknames, qint64 nowMs) {
    m_state = 1;
    m_areas = QStringList(4, QStringLiteral("03"));
    m_sensors = QStringList(kSlots, QStringLiteral("00"));
    m_actions = QStringList(kSlots, QStringLiteral("01"));
    bool any = false;
    for (int i = 0; i < qMin(kSlots, int(nicknames.size())); ++i) {
        if (nicknames[i].trimmed().isEmpty()) continue;
        m_sensors[i] = guessType(nicknames[i]);
        m_actions[i] = defaultAction(m_sensors[i]);
        any = true;
    }
    if (!any) {
        const QList<QPair<int, QString>> defaults = {
            {1, "23"}, {2, "21"}, {3, "20"}, {9, "23"}, {10, "10"}};
        for (const auto& [slot, type] : defaults) {
            m_sensors[slot - 1] = type;
            m_actions[slot - 1] = defaultAction(type);
        }
    }
    const QStringList optionValues = {"01", "02", "01", "01", "02", "02",
                                      "01", "01", "02", "01", "02", "02"};
    m_options.clear();
    for (int i = 0; i < kOptionOrder.size(); ++i)
        m_options.append({kOptionOrder[i], optionValues[i]});
    // The panel's clock starts on the local time of the place it stands in.
    m_clockOffsetMs = qint64(QDateTime::fromMSecsSinceEpoch(nowMs).offsetFromUtc()) * 1000;
    m_zone = QStringLiteral("FF");
    m_delays = {30, 20, 180};
    m_phones = QStringList(6, QStringLiteral("FFFFFFFFFFFFFFFF"));
    m_phones[0] = QStringLiteral("0912345678FFFFFF");
    m_phones[1] = QStringLiteral("D886223456789FFF");
    m_voices = {8, 5, 0, 0};
    m_sirenMode = QStringLiteral("02");
    m_ringTime = 8;
    m_contacts = {{"50", "01"}, {"51", "01"}, {"52", "02"}, {"53", "01"}, {"54", "01"}};
    m_language = 1;
    m_installerCode = QStringLiteral("1234");
    m_userCode = QStringLiteral("5678");
    m_relayZone.clear();
    m_installer.clear();
    m_wrongCodes = 0;
    m_lockedUntilMs = 0;
    m_learnSlot = 0;
    m_voice = {};
}

bool PanelEmulator::restore(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject o = doc.object();

    const auto byteList = [&o](const char* key, int count, const QSet<QString>& allowed,
                               QStringList& target) {
        const QJsonArray a = o.value(QLatin1String(key)).toArray();
        if (a.size() != count) return;
        QStringList list;
        for (const QJsonValue& v : a) {
            const QString s = v.toString().toUpper();
            if (!isByte(s) || (!allowed.isEmpty() && !allowed.contains(s))) return;
            list.append(s);
        }
        target = list;
    };
    const auto intIn = [&o](const char* key, int low, int high, int& target) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isDouble()) return;
        const double d = v.toDouble();
        if (d >= low && d <= high && d == int(d)) target = int(d);
    };
    const auto pairs = [&o](const char* key, QList<QPair<QString, QString>>& target) {
        const QJsonObject m = o.value(QLatin1String(key)).toObject();
        for (auto& [number, value] : target) {
            const QString v = m.value(number).toString();
            if (v == QLatin1String("01") || v == QLatin1String("02")) value = v;
        }
    };

    int state = m_state;
    intIn("state", 1, 9, state);
    if (state == 1 || state == 2 || state == 3 || state == 9) m_state = state;
    byteList("areas", 4, {"00", "03"}, m_areas);
    byteList("sensors", kSlots, {}, m_sensors);
    byteList("actions", kSlots, {}, m_actions);
    pairs("options", m_options);
    const QJsonValue offset = o.value(QLatin1String("clockOffsetMs"));
    // A panel clock more than a century off is damage, not a setting.
    if (offset.isDouble() && qAbs(offset.toDouble()) < 100.0 * 366 * 24 * 3600 * 1000)
        m_clockOffsetMs = qint64(offset.toDouble());
    const QString zone = o.value(QLatin1String("zone")).toString().toUpper();
    if (isByte(zone)) m_zone = zone;
    const QJsonArray delays = o.value(QLatin1String("delays")).toArray();
    if (delays.size() == 3) {
        std::array<int, 3> d = m_delays;
        bool good = true;
        for (int i = 0; i < 3; ++i) {
            const double v = delays[i].toDouble(-1);
            good = good && v >= 1 && v <= 255 && v == int(v);
            d[i] = int(v);
        }
        if (good) m_delays = d;
    }
    const QJsonArray phones = o.value(QLatin1String("phones")).toArray();
    if (phones.size() == 6) {
        QStringList list;
        for (const QJsonValue& v : phones)
            if (isDialText(v.toString().toUpper())) list.append(v.toString().toUpper());
        if (list.size() == 6) m_phones = list;
    }
    const QJsonArray voices = o.value(QLatin1String("voices")).toArray();
    if (voices.size() == 4) {
        std::array<int, 4> v = m_voices;
        bool good = true;
        for (int i = 0; i < 4; ++i) {
            const double s = voices[i].toDouble(-1);
            good = good && s >= 0 && s <= kMaxRecordSeconds && s == int(s);
            v[i] = int(s);
        }
        if (good) m_voices = v;
    }
    const QString siren = o.value(QLatin1String("sirenMode")).toString();
    if (siren == QLatin1String("01") || siren == QLatin1String("02")) m_sirenMode = siren;
    intIn("ringTime", 1, 15, m_ringTime);
    pairs("contacts", m_contacts);
    intIn("language", 1, 6, m_language);
    const QString installer = o.value(QLatin1String("installerCode")).toString();
    if (isCode(installer)) m_installerCode = installer;
    const QString user = o.value(QLatin1String("userCode")).toString();
    if (isCode(user)) m_userCode = user;
    const QString relayZone = o.value(QLatin1String("relayZone")).toString().toUpper();
    if (relayZone.isEmpty() || isByte(relayZone)) m_relayZone = relayZone;
    return true;
}

QByteArray PanelEmulator::save() const {
    QJsonObject o;
    o.insert(QStringLiteral("version"), 1);
    o.insert(QStringLiteral("state"), m_state);
    o.insert(QStringLiteral("areas"), QJsonArray::fromStringList(m_areas));
    o.insert(QStringLiteral("sensors"), QJsonArray::fromStringList(m_sensors));
    o.insert(QStringLiteral("actions"), QJsonArray::fromStringList(m_actions));
    QJsonObject options;
    for (const auto& [number, value] : m_options)
        options.insert(number, value);
    o.insert(QStringLiteral("options"), options);
    o.insert(QStringLiteral("clockOffsetMs"), double(m_clockOffsetMs));
    o.insert(QStringLiteral("zone"), m_zone);
    o.insert(QStringLiteral("delays"), QJsonArray{m_delays[0], m_delays[1], m_delays[2]});
    o.insert(QStringLiteral("phones"), QJsonArray::fromStringList(m_phones));
    o.insert(QStringLiteral("voices"),
             QJsonArray{m_voices[0], m_voices[1], m_voices[2], m_voices[3]});
    o.insert(QStringLiteral("sirenMode"), m_sirenMode);
    o.insert(QStringLiteral("ringTime"), m_ringTime);
    QJsonObject contacts;
    for (const auto& [number, value] : m_contacts)
        contacts.insert(number, value);
    o.insert(QStringLiteral("contacts"), contacts);
    o.insert(QStringLiteral("language"), m_language);
    o.insert(QStringLiteral("installerCode"), m_installerCode);
    o.insert(QStringLiteral("userCode"), m_userCode);
    o.insert(QStringLiteral("relayZone"), m_relayZone);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// --- reports ---

QString PanelEmulator::stateReport() const {
    return QStringLiteral("3101") + hex2(m_state);
}

QString PanelEmulator::areaReport() const {
    // Two bytes past the four areas are the panel's own (always on).
    return QStringLiteral("6307FF") + m_areas.join(QString()) + QStringLiteral("0303");
}

QString PanelEmulator::sensorReport() const {
    return QStringLiteral("6141FF") + m_sensors.join(QString());
}

QString PanelEmulator::actionReport() const {
    return QStringLiteral("6242FFFF") + m_actions.join(QString());
}

bool PanelEmulator::usesLongOptions() const {
    // The full panels of customer "01" know the three alarm follow-up options as well.
    return m_family == PanelFamily::PN7214 && m_id.startsWith(QLatin1String("01"));
}

QString PanelEmulator::optionsReport() const {
    const int count = usesLongOptions() ? 12 : 9;
    QString text = (count == 12 ? QStringLiteral("300DFF") : QStringLiteral("300AFF"));
    for (int i = 0; i < count; ++i)
        text += m_options[i].second;
    return text;
}

QString PanelEmulator::clockReport(qint64 nowMs) const {
    const QDateTime clock = QDateTime::fromMSecsSinceEpoch(nowMs + m_clockOffsetMs, Qt::UTC);
    return QStringLiteral("0008") + clock.toString(QStringLiteral("yyyyMMddHHmmss")) + m_zone;
}

QString PanelEmulator::delaysReport() const {
    return QStringLiteral("0103") + hex2(m_delays[0]) + hex2(m_delays[1]) + hex2(m_delays[2]);
}

QString PanelEmulator::phonesReport() const {
    return QStringLiteral("1031FF") + m_phones.join(QString());
}

QString PanelEmulator::contactsReport() const {
    QString text = QStringLiteral("6806FF");
    for (const auto& [number, value] : m_contacts)
        text += value;
    return text;
}

QString PanelEmulator::versionReport() const {
    // Characters 1, 5 and 9 are the panel's own; then major digit and two minor digits of the
    // firmware, the hardware and the device.
    switch (m_family) {
    case PanelFamily::PN7214:
        return QStringLiteral("7C06021501030106");
    case PanelFamily::RL940:
        return QStringLiteral("7C06013201020104");
    case PanelFamily::S1:
        return QStringLiteral("7C06030102000100");
    }
    return {};
}

// --- rules ---

bool PanelEmulator::supports(int command) const {
    static const QSet<int> common = {0xB1, 0x31, 0x32, 0xE3, 0x63, 0xAC, 0xF0, 0x70, 0xFC};
    static const QSet<int> settings = {0xE1, 0x60, 0xE2, 0x62, 0x80, 0x81, 0x00, 0x01,
                                       0x02, 0x03, 0xB0, 0x30, 0xE8, 0x68, 0xF8, 0x78};
    static const QSet<int> full = {0x90, 0x10, 0x9C, 0x1C, 0x1D, 0x98, 0x18, 0x99, 0x19, 0x71};
    if (common.contains(command)) return true;
    if (m_family == PanelFamily::S1) return false;
    if (settings.contains(command)) return true;
    return m_family == PanelFamily::PN7214 && full.contains(command);
}

bool PanelEmulator::inInstallerMode(const QString& userKey, qint64 nowMs) const {
    return !m_installer.isEmpty() && m_installer == userKey &&
           nowMs - m_installerSeenMs <= kInstallerIdleMs;
}

std::optional<int> PanelEmulator::learningSlot() const {
    if (m_learnSlot == 0) return std::nullopt;
    return m_learnSlot;
}

bool PanelEmulator::writeAllowed(const QString& userKey, qint64 nowMs, PanelOutput& out) {
    // Settings change only while disarmed: the state report sends the app back to its main menu.
    if (m_state != 1) {
        out.requester(stateReport());
        return false;
    }
    if (!inInstallerMode(userKey, nowMs)) {
        out.requester(kRefused);
        return false;
    }
    return true;
}

void PanelEmulator::setState(int state, const QString& eventText, int count, bool notice,
                             PanelOutput& out) {
    const bool change = m_state != state;
    m_state = state;
    if (change) {
        out.changed = true;
        if (!eventText.isEmpty()) out.events.append(eventText);
    }
    out.all((notice ? QStringLiteral("5102") : QStringLiteral("3102")) + hex2(state) + hex2(count));
}

namespace {
QString stateEvent(int state, const QString& who) {
    switch (state) {
    case 1:
        return QStringLiteral("Disarmed ") + actorText(who);
    case 2:
        return QStringLiteral("Home armed ") + actorText(who);
    case 3:
        return QStringLiteral("Armed ") + actorText(who);
    case 9:
        return QStringLiteral("#Panic! Raised ") + actorText(who);
    }
    return {};
}

int blinkCount(int state) {
    return state == 9 ? 10 : 3;
}
} // namespace

int PanelEmulator::slotOf(int zone, int row) const {
    if (m_family == PanelFamily::PN7214) {
        if (zone >= 1 && zone <= 4 && row >= 1 && row <= 8) return 8 * (zone - 1) + row;
        if (zone == 5 && row >= 1 && row <= 32) return 32 + row;
        return 0;
    }
    if (zone == 0xFF && row >= 1 && row <= kSlots) return row;
    return 0;
}

PanelOutput PanelEmulator::handle(const QString& userKey, int slot, const QString& who,
                                  const QString& codeAndData, qint64 nowMs) {
    Q_UNUSED(slot);
    PanelOutput out;
    if (codeAndData.size() < 4 || !isHexText(codeAndData)) return out;
    const QString text = codeAndData.toUpper();
    const int command = hexValue(text.left(2));
    const int length = hexValue(text.mid(2, 2));
    const QString data = text.mid(4, 2 * length);
    if (data.size() != 2 * length || !supports(command)) return out;

    // Any word from the installer keeps installer mode open; silence ends it.
    if (!m_installer.isEmpty() && nowMs - m_installerSeenMs > kInstallerIdleMs) {
        m_installer.clear();
        m_learnSlot = 0;
    }
    if (!m_installer.isEmpty() && m_installer == userKey) m_installerSeenMs = nowMs;

    const auto fixed = [&length](int expected) { return length == expected; };

    switch (command) {
    case 0xB1:
        out.all(stateReport());
        break;
    case 0x31:
    case 0x32: {
        if (!fixed(1)) break;
        const int s = hexValue(data);
        const bool valid = command == 0x31 ? (s == 1 || s == 2 || s == 3) : s == 9;
        if (!valid) {
            out.requester(stateReport());
            break;
        }
        setState(s, stateEvent(s, who), blinkCount(s), false, out);
        break;
    }
    case 0xE3:
        out.all(areaReport());
        break;
    case 0x63: {
        if (!fixed(2)) break;
        // Areas change only in the home state, and only full panels have them.
        if (m_family != PanelFamily::PN7214 || m_state != 2) {
            out.requester(kRefused);
            break;
        }
        const int area = hexValue(byteAt(data, 0));
        const QString value = byteAt(data, 1);
        if (area < 1 || area > 4 ||
            (value != QLatin1String("03") && value != QLatin1String("00"))) {
            out.requester(areaReport());
            break;
        }
        if (m_areas[area - 1] != value) {
            m_areas[area - 1] = value;
            out.changed = true;
        }
        out.all(areaReport());
        break;
    }
    case 0xAC: // the app opened its event list; nothing to answer
        break;
    case 0xF0:
        if (length == 0) {
            if (m_installer == userKey) {
                m_installer.clear();
                m_learnSlot = 0;
            }
        } else if (fixed(3)) {
            handleInstaller(userKey, data, nowMs, out);
        }
        break;
    case 0x70:
    case 0x71:
        if (fixed(6)) handleCodeChange(command, data, out);
        break;
    case 0xFC:
        out.all(versionReport());
        break;
    case 0xE1:
        out.all(sensorReport());
        break;
    case 0x60:
        if (fixed(3) && writeAllowed(userKey, nowMs, out)) handleSensors(data, out);
        break;
    case 0xE2:
        out.all(actionReport());
        break;
    case 0x62: {
        if (!fixed(3) || !writeAllowed(userKey, nowMs, out)) break;
        const int s = slotOf(hexValue(byteAt(data, 0)), hexValue(byteAt(data, 1)));
        const QString code = byteAt(data, 2);
        if (s == 0 || m_sensors[s - 1] == QLatin1String("00") || !kActionCodes.contains(code)) {
            out.requester(actionReport());
            break;
        }
        if (m_actions[s - 1] != code) {
            m_actions[s - 1] = code;
            out.changed = true;
        }
        out.all(actionReport());
        break;
    }
    case 0x80:
        out.all(clockReport(nowMs));
        break;
    case 0x81:
        out.all(delaysReport());
        break;
    case 0x00: {
        if ((!fixed(7) && !fixed(8)) || !writeAllowed(userKey, nowMs, out)) break;
        const QString digits = data.left(14);
        // The panel's clock is a plain wall clock: read the digits without any zone rules.
        const QDateTime when(QDate::fromString(digits.left(8), QStringLiteral("yyyyMMdd")),
                             QTime::fromString(digits.mid(8), QStringLiteral("HHmmss")), Qt::UTC);
        const QString zone = length == 8 ? byteAt(data, 7) : m_zone;
        const bool zoneValid = zone == QLatin1String("FF") ||
                               ((zone[0] == QLatin1Char('0') || zone[0] == QLatin1Char('8')));
        bool digitsOnly = true;
        for (QChar c : digits)
            digitsOnly = digitsOnly && c.isDigit();
        if (!digitsOnly || !when.isValid() || !zoneValid) {
            out.requester(clockReport(nowMs));
            break;
        }
        m_clockOffsetMs = when.toMSecsSinceEpoch() - nowMs;
        m_zone = zone;
        out.changed = true;
        if (length == 7)
            out.all(QStringLiteral("0007") + clockReport(nowMs).mid(4, 14));
        else
            out.all(clockReport(nowMs));
        break;
    }
    case 0x01:
    case 0x02:
    case 0x03: {
        if (!fixed(1) || !writeAllowed(userKey, nowMs, out)) break;
        const int seconds = hexValue(data);
        if (seconds < 1) {
            out.requester(delaysReport());
            break;
        }
        if (m_delays[command - 1] != seconds) {
            m_delays[command - 1] = seconds;
            out.changed = true;
        }
        out.all(delaysReport());
        break;
    }
    case 0xB0:
        out.all(optionsReport());
        break;
    case 0x30: {
        if (!fixed(2) || !writeAllowed(userKey, nowMs, out)) break;
        const QString number = byteAt(data, 0);
        const QString value = byteAt(data, 1);
        const int index = kOptionOrder.indexOf(number);
        if (index < 0 || (value != QLatin1String("01") && value != QLatin1String("02"))) {
            out.requester(optionsReport());
            break;
        }
        if (m_options[index].second != value) {
            m_options[index].second = value;
            out.changed = true;
        }
        out.all(optionsReport());
        break;
    }
    case 0x90:
        out.all(phonesReport());
        break;
    case 0x10: {
        if (!fixed(9) || !writeAllowed(userKey, nowMs, out)) break;
        const int index = hexValue(byteAt(data, 0));
        const QString number = data.mid(2, 16);
        if (index < 1 || index > 6 || !isDialText(number)) {
            out.requester(phonesReport());
            break;
        }
        if (m_phones[index - 1] != number) {
            m_phones[index - 1] = number;
            out.changed = true;
        }
        out.all(phonesReport());
        break;
    }
    case 0x9C:
    case 0x1C:
    case 0x1D:
        if (fixed(1)) handleVoice(userKey, command, data, nowMs, out);
        break;
    case 0x98:
        out.all(QStringLiteral("1801") + m_sirenMode);
        break;
    case 0x18:
        if (!fixed(1) || !writeAllowed(userKey, nowMs, out)) break;
        if (data == QLatin1String("01") || data == QLatin1String("02")) {
            out.changed = out.changed || m_sirenMode != data;
            m_sirenMode = data;
            out.all(QStringLiteral("1801") + m_sirenMode);
        } else {
            out.requester(QStringLiteral("1801") + m_sirenMode);
        }
        break;
    case 0x99:
        out.all(QStringLiteral("1901") + hex2(m_ringTime));
        break;
    case 0x19: {
        if (!fixed(1) || !writeAllowed(userKey, nowMs, out)) break;
        const int ring = hexValue(data);
        if (ring >= 1 && ring <= 15) {
            out.changed = out.changed || m_ringTime != ring;
            m_ringTime = ring;
            out.all(QStringLiteral("1901") + hex2(m_ringTime));
        } else {
            out.requester(QStringLiteral("1901") + hex2(m_ringTime));
        }
        break;
    }
    case 0xE8:
        out.all(contactsReport());
        break;
    case 0x68: {
        if (!fixed(2) || !writeAllowed(userKey, nowMs, out)) break;
        const int index = kContactOrder.indexOf(byteAt(data, 0));
        const QString value = byteAt(data, 1);
        if (index < 0 || (value != QLatin1String("01") && value != QLatin1String("02"))) {
            out.requester(contactsReport());
            break;
        }
        out.changed = out.changed || m_contacts[index].second != value;
        m_contacts[index].second = value;
        out.all(contactsReport());
        break;
    }
    case 0xF8:
        out.all(QStringLiteral("7801") + hex2(m_language));
        break;
    case 0x78: {
        if (!fixed(1) || !writeAllowed(userKey, nowMs, out)) break;
        const int language = hexValue(data);
        if (language >= 1 && language <= 6) {
            out.changed = out.changed || m_language != language;
            m_language = language;
            out.all(QStringLiteral("7801") + hex2(m_language));
        } else {
            out.requester(QStringLiteral("7801") + hex2(m_language));
        }
        break;
    }
    default:
        break;
    }
    return out;
}

void PanelEmulator::handleInstaller(const QString& userKey, const QString& data, qint64 nowMs,
                                    PanelOutput& out) {
    if (nowMs < m_lockedUntilMs) {
        out.requester(kRefused);
        return;
    }
    if (m_state != 1) {
        out.requester(stateReport());
        return;
    }
    if (data == padCode(m_installerCode)) {
        // One installer at a time: the last one to give the code holds installer mode.
        if (m_installer != userKey) m_learnSlot = 0;
        m_installer = userKey;
        m_installerSeenMs = nowMs;
        m_wrongCodes = 0;
        out.requester(kAccepted);
        return;
    }
    if (++m_wrongCodes >= kMaxWrongCodes) {
        m_wrongCodes = 0;
        m_lockedUntilMs = nowMs + kLockoutMs;
    }
    out.requester(kRefused);
}

void PanelEmulator::handleCodeChange(int command, const QString& data, PanelOutput& out) {
    if (m_state != 1) {
        out.requester(stateReport());
        return;
    }
    QString& code = command == 0x70 ? m_installerCode : m_userCode;
    const QString& other = command == 0x70 ? m_userCode : m_installerCode;
    if (data.left(6) != padCode(code)) {
        out.requester(kRefused);
        return;
    }
    const std::optional<QString> fresh = parseCode(data.mid(6, 6));
    // A new code has one to six digits and is not the other code.
    if (!fresh || fresh->isEmpty() || *fresh == other) {
        out.requester(kBadValue);
        return;
    }
    if (code != *fresh) {
        code = *fresh;
        out.changed = true;
    }
    out.requester(kAccepted);
}

void PanelEmulator::handleSensors(const QString& data, PanelOutput& out) {
    const int zone = hexValue(byteAt(data, 0));
    const int row = hexValue(byteAt(data, 1));
    const QString op = byteAt(data, 2);
    if (zone == 0xFF && row == 0xFF && op == QLatin1String("00")) {
        m_learnSlot = 0;
        out.all(sensorReport());
        return;
    }
    const auto clear = [this, &out](int s) {
        if (m_sensors[s - 1] == QLatin1String("00")) return;
        m_sensors[s - 1] = QStringLiteral("00");
        m_actions[s - 1] = QStringLiteral("01");
        if (m_learnSlot == s) m_learnSlot = 0;
        out.changed = true;
    };
    if (row == 0xFF && op == QLatin1String("02")) {
        if (zone == 0xFF) {
            for (int s = 1; s <= kSlots; ++s)
                clear(s);
        } else if (m_family == PanelFamily::PN7214 && zone >= 1 && zone <= 5) {
            const int first = 8 * (zone - 1) + 1;
            const int last = zone == 5 ? kSlots : first + 7;
            for (int s = first; s <= last; ++s)
                clear(s);
        } else {
            out.requester(sensorReport());
            return;
        }
        out.all(sensorReport());
        return;
    }
    const int s = slotOf(zone, row);
    if (s == 0) {
        out.requester(sensorReport());
        return;
    }
    if (op == QLatin1String("01")) {
        if (m_sensors[s - 1] != QLatin1String("00")) {
            out.requester(sensorReport()); // taken: the report shows it
            return;
        }
        // Learn mode: the panel waits for a sensor to transmit (sensorTransmits).
        m_learnSlot = s;
        out.requester(kAccepted);
        return;
    }
    if (op == QLatin1String("02")) {
        clear(s);
        out.all(sensorReport());
        return;
    }
    out.requester(sensorReport());
}

void PanelEmulator::settleVoice(qint64 nowMs, PanelOutput* out) {
    const qint64 elapsed = nowMs - m_voice.startMs;
    if (m_voice.kind == Voice::Record && elapsed >= qint64(kMaxRecordSeconds) * 1000) {
        m_voices[m_voice.message - 1] = kMaxRecordSeconds;
        if (out) out->changed = true;
        m_voice = {};
    } else if (m_voice.kind == Voice::Play && elapsed >= qint64(m_voice.seconds) * 1000) {
        m_voice = {};
    }
}

void PanelEmulator::handleVoice(const QString& userKey, int command, const QString& data,
                                qint64 nowMs, PanelOutput& out) {
    const int message = hexValue(data);
    const auto finishRecording = [this, nowMs, &out]() {
        if (m_voice.kind != Voice::Record) return;
        const qint64 elapsed = (nowMs - m_voice.startMs + 500) / 1000;
        m_voices[m_voice.message - 1] = int(std::clamp<qint64>(elapsed, 1, kMaxRecordSeconds));
        out.changed = true;
        m_voice = {};
    };
    const auto digit = [](int m) { return QString::number(m, 16).toUpper(); };

    if (command == 0x9C) { // playing needs no installer code
        if (message < 1 || message > 4) return;
        settleVoice(nowMs, &out);
        finishRecording();
        const int seconds = m_voices[message - 1];
        m_voice = seconds > 0 ? Voice{Voice::Play, message, nowMs, seconds} : Voice{};
        out.all(QStringLiteral("9C02") + QLatin1Char('8') + digit(message) + hex2(seconds));
        return;
    }
    if (!writeAllowed(userKey, nowMs, out)) return;
    settleVoice(nowMs, &out);
    if (command == 0x1C && message == 0) { // stop
        if (m_voice.kind == Voice::Record) {
            const int m = m_voice.message;
            finishRecording();
            out.all(QStringLiteral("1C02") + QLatin1Char('0') + digit(m) + QStringLiteral("00"));
        } else if (m_voice.kind == Voice::Play) {
            out.all(QStringLiteral("9C02") + QLatin1Char('8') + digit(m_voice.message) +
                    QStringLiteral("00"));
            m_voice = {};
        } else {
            out.all(QStringLiteral("1C020000"));
        }
        return;
    }
    if (message < 1 || message > 4) {
        if (command == 0x1D) out.requester(kFailed);
        return;
    }
    if (command == 0x1C) {
        finishRecording();
        m_voice = Voice{Voice::Record, message, nowMs, kMaxRecordSeconds};
        out.all(QStringLiteral("1C02") + QLatin1Char('0') + digit(message) +
                hex2(kMaxRecordSeconds));
        return;
    }
    // 0x1D: delete
    if (m_voices[message - 1] == 0) {
        out.requester(kFailed);
        return;
    }
    if (m_voice.message == message) m_voice = {};
    m_voices[message - 1] = 0;
    out.changed = true;
    out.requester(kAccepted);
}

PanelOutput PanelEmulator::triggerSensor(int slot, const QString& nickname, qint64 nowMs) {
    Q_UNUSED(nowMs);
    PanelOutput out;
    if (slot < 1 || slot > kSlots) return out;
    const QString type = m_sensors[slot - 1];
    if (type == QLatin1String("00")) return out;
    const QString action = m_actions[slot - 1];
    const QString name =
        QStringLiteral("Zone %1").arg(slot) + (nickname.isEmpty() ? QString() : " " + nickname);

    QString alarm;
    if (type == QLatin1String("10") || type == QLatin1String("12")) {
        alarm = QStringLiteral("#Fire! ");
    } else if (type == QLatin1String("11")) {
        alarm = QStringLiteral("#Gas! ");
    } else if (type == QLatin1String("01") || type == QLatin1String("02")) {
        alarm = QStringLiteral("#Panic! ");
    } else if (type.startsWith(QLatin1Char('2')) && action.size() == 2 &&
               action[1] != QLatin1Char('0')) {
        // Home arming watches only "on" sensors of the areas that are on; full arming watches all.
        bool areaOn = true;
        if (m_family == PanelFamily::PN7214 && slot <= 32)
            areaOn = m_areas[(slot - 1) / 8] == QLatin1String("03");
        const bool watched = m_state == 3 || m_state == 9 ||
                             (m_state == 2 && action[0] == QLatin1Char('0') && areaOn);
        if (watched) alarm = QStringLiteral("#Alarm! ");
    }
    if (!alarm.isEmpty()) {
        out.events.append(alarm + name);
        if (m_state != 9) {
            setState(9, QString(), blinkCount(9), true, out);
        }
        return out;
    }
    const QString what =
        type == QLatin1String("20") ? QStringLiteral(" motion") : QStringLiteral(" opened");
    out.events.append(name + what);
    out.all(QStringLiteral("500100")); // a new event, not a change of state
    return out;
}

PanelOutput PanelEmulator::keypadState(int state, qint64 nowMs) {
    Q_UNUSED(nowMs);
    PanelOutput out;
    if (state != 1 && state != 2 && state != 3 && state != 9) return out;
    setState(state, stateEvent(state, QString()), blinkCount(state), true, out);
    return out;
}

PanelOutput PanelEmulator::sensorTransmits(const QString& typeCode, qint64 nowMs) {
    PanelOutput out;
    const QString type = typeCode.toUpper();
    if (m_learnSlot == 0 || !isByte(type) || type == QLatin1String("00")) return out;
    if (m_installer.isEmpty() || nowMs - m_installerSeenMs > kInstallerIdleMs) {
        m_learnSlot = 0;
        return out;
    }
    m_sensors[m_learnSlot - 1] = type;
    m_actions[m_learnSlot - 1] = defaultAction(type);
    m_learnSlot = 0;
    out.changed = true;
    out.all(sensorReport());
    return out;
}

void PanelEmulator::setRelayZone(const QString& zoneByte) {
    if (isByte(zoneByte)) m_relayZone = zoneByte.toUpper();
}

QString PanelEmulator::demoSensorType(int slot) {
    static const QStringList cycle = {"23", "20", "21", "10", "24", "22", "11", "12", "01", "02"};
    return cycle[(qMax(1, slot) - 1) % cycle.size()];
}

} // namespace vigil::sim
