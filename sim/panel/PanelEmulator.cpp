/*
 * Emulates an alarm panel that takes commands as hex text and answers with texts, event lines and
 * a changed flag, gathered in a PanelOutput. handle() cuts a command into code, length and data,
 * lets idle installer mode lapse, finds the table entry for the panel's family and length, and
 * runs its handler, which changes the settings and builds its answer from them. triggerSensor(),
 * keypadState() and sensorTransmits() feed in what happens at the panel itself. Time comes in as
 * nowMs, so idle mode, waits and voice messages are settled at the next call, not by a timer.
 * restore() expects an initialised panel, because it keeps the present value of each field it
 * cannot use.
 */
#include "PanelEmulator.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace vigil::sim {

namespace {

// These short results have the shape of a command: a code byte, the length 01 and one result byte.
// They are sent through out.requester.
const QString kAccepted = QStringLiteral("AC01AC");
const QString kRefused = QStringLiteral("AC01AE");
const QString kBadValue = QStringLiteral("AC01AB");
const QString kFailed = QStringLiteral("AC01AF");

// The option numbers in the order the panel reports them.
const QStringList kOptionOrder = {"01", "02", "03", "04", "05", "80",
                                  "81", "82", "83", "06", "07", "08"};
// An index into this list is also used as the index into m_contacts by setContact(), so both must
// keep the same order as the list set in initialise().
const QStringList kContactOrder = {"50", "51", "52", "53", "54"};
// For sensor types that start with 2, triggerSensor() reads the two digits apart: a second digit 0
// means no alarm, and a first digit 0 means the sensor is watched in home arming too. So "02"
// alarms in states 2 and 3, "12" in 3 but not in 2, and "10" in neither.
const QStringList kActionCodes = {"00", "01", "02", "10", "11", "12"};

// Upper case matters because handle() raises its input to upper case and the texts are compared as
// they are. 30 gives "1E"; the mask keeps the result at two digits, so 256 would give "00".
QString hex2(int value) {
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// Empty text passes, so callers that need a certain size check it themselves.
bool isHexText(const QString& text) {
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

// Either case passes; callers that store or compare the byte raise it to upper case.
bool isByte(const QString& text) {
    return text.size() == 2 && isHexText(text);
}

// Empty text gives -1, which fails the range checks of the handlers. toInt() alone would also take
// a sign, so the digits are checked before this is called.
int hexValue(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    return ok ? v : -1;
}

// k counts bytes from 0: byte 1 of "0C0102" is "01". Past the end the result is empty, and
// hexValue() turns that into -1.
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
        // Once a filler is seen no digit may follow: "1234FF" gives "1234", but "12FF34" is
        // refused at the 3.
        if (c == QLatin1Char('F')) {
            filler = true;
        } else if (c.isDigit() && c.unicode() < 128 && !filler) {
            // isDigit() also accepts the digits of other scripts, hence the test for ASCII beside
            // it.
            digits.append(c);
        } else {
            return std::nullopt;
        }
    }
    // "FFFFFF" is well formed and gives an empty string, not an empty optional; changeCode()
    // refuses that case on its own.
    return digits;
}

// A zone byte as the app sends it: sign half-byte 0 (east of UTC, or UTC) or 8 (west), then the
// whole hours 0-15. "FF" (no zone, as the panel reports it) and "80" (the app's own "Auto", never
// meant for the wire) are not zones.
std::optional<int> zoneOffsetHours(const QString& zone) {
    if (!isByte(zone)) return std::nullopt;
    const int value = hexValue(zone);
    const int hours = value & 0x0F;
    // "08" gives 8 and "85" gives -5. "80" fails the hours test below and "FF" has the upper half
    // F, so both end as no zone.
    if (value >> 4 == 0) return hours;
    if (value >> 4 == 8 && hours > 0) return -hours;
    return std::nullopt;
}

// "1234" becomes "1234FF", the form in which a code arrives, so codes are compared padded. The
// code may have six digits at most, which isCode() and parseCode() ensure.
QString padCode(const QString& code) {
    return code + QString(6 - code.size(), QLatin1Char('F'));
}

// E is not in the set, so data that passed the hex check in handle() can still fail here. Lower
// case fails too, which is why restore() raises the text first.
bool isDialText(const QString& text) {
    if (text.size() != 16) return false;
    for (QChar c : text)
        if (!QStringLiteral("0123456789ABCDF").contains(c)) return false;
    return true;
}

// Checks a code as it is stored, without filler; parseCode() is for the padded form on the wire.
bool isCode(const QString& code) {
    if (code.isEmpty() || code.size() > 6) return false;
    for (QChar c : code)
        if (!(c.isDigit() && c.unicode() < 128)) return false;
    return true;
}

// The tests run from top to bottom and the first word found wins, so their order matters: "Garage
// door" gives "24" because garage is tested before door, and "Garage smoke" gives "10". Words
// match anywhere in the name, whatever the case.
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

// Both defaults start with 0 and end in another digit, so a new sensor of a type that starts with
// 2 is watched in home arming as well as in full arming.
QString defaultAction(const QString& type) {
    return (type == QLatin1String("23") || type == QLatin1String("24")) ? QStringLiteral("01")
                                                                        : QStringLiteral("02");
}

// An empty name stands for the keypad; keypadState() relies on this to get "Armed at the keypad".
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

// Any other type, an empty one included, counts as PN7214, the family that knows every command in
// the table.
PanelFamily familyOf(const QString& deviceType) {
    if (deviceType == QLatin1String("S")) return PanelFamily::RL940;
    if (deviceType == QLatin1String("S1")) return PanelFamily::S1;
    return PanelFamily::PN7214;
}

// The id is kept in upper case. The panel is complete with default settings as soon as it is
// built, so restore() may follow but need not.
PanelEmulator::PanelEmulator(const QString& panelId, const QString& deviceType)
    : m_id(panelId.toUpper()), m_family(familyOf(deviceType)) {
    // The system clock is read here; the other methods work on the nowMs they are given.
    initialise({}, QDateTime::currentMSecsSinceEpoch());
}

// Puts every setting back to its default and ends whatever was going on. The name at index i
// belongs to slot i + 1; a blank name leaves its slot empty, and names past kSlots are ignored.
void PanelEmulator::initialise(const QStringList& nicknames, qint64 nowMs) {
    m_state = 1;
    m_areas = QStringList(4, QStringLiteral("03"));
    // "00" is the type of an empty slot and "01" the action that goes with it; clearing a slot
    // later writes the same pair.
    m_sensors = QStringList(kSlots, QStringLiteral("00"));
    m_actions = QStringList(kSlots, QStringLiteral("01"));
    bool any = false;
    for (int i = 0; i < qMin(kSlots, int(nicknames.size())); ++i) {
        if (nicknames[i].trimmed().isEmpty()) continue;
        m_sensors[i] = guessType(nicknames[i]);
        m_actions[i] = defaultAction(m_sensors[i]);
        any = true;
    }
    // Without a single usable name the panel gets five sensors, so that it is not empty. On a
    // PN7214, slots 9 and 10 lie in the second area, since (9 - 1) / 8 is 1.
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
    // The pairs follow kOptionOrder, so the index setOption() finds there fits m_options, and
    // optionsReport() can send the values by position.
    m_options.clear();
    for (int i = 0; i < kOptionOrder.size(); ++i)
        m_options.append({kOptionOrder[i], optionValues[i]});
    // The panel's clock starts on the local time of the place it stands in.
    m_clockOffsetMs = qint64(QDateTime::fromMSecsSinceEpoch(nowMs).offsetFromUtc()) * 1000;
    // The clock report ends in this byte until a SetClock of length 8 brings a zone or restore()
    // reads a stored one.
    m_zone = QStringLiteral("FF");
    // Exit delay, entry delay and alarm time in seconds, in the order of commands 01 to 03;
    // setDelay() counts on that order.
    m_delays = {30, 20, 180};
    m_phones = QStringList(6, QStringLiteral("FFFFFFFFFFFFFFFF"));
    m_phones[0] = QStringLiteral("0912345678FFFFFF");
    m_phones[1] = QStringLiteral("D886223456789FFF");
    // Seconds recorded for messages 1 to 4; 0 means that nothing is recorded.
    m_voices = {8, 5, 0, 0};
    m_sirenMode = QStringLiteral("02");
    m_ringTime = 8;
    m_contacts = {{"50", "01"}, {"51", "01"}, {"52", "02"}, {"53", "01"}, {"54", "01"}};
    m_language = 1;
    m_installerCode = QStringLiteral("1234");
    m_userCode = QStringLiteral("5678");
    m_relayZone.clear();
    // Installer mode, the record of wrong codes, learning and the running voice message are not
    // part of save(), so they do not outlive this object.
    m_installer.clear();
    m_guessers.clear();
    m_wrongCodesMs.clear();
    m_learnSlot = 0;
    m_voice = {};
}

// Returns false only when the text is not a JSON object. Otherwise a missing or damaged field
// leaves the present value in place and the rest is still read, so one bad entry does not cost the
// whole panel.
bool PanelEmulator::restore(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject o = doc.object();

    // All or nothing: the target is replaced only after each entry has passed, because the place
    // in the list is the slot or area number and a gap would shift the rest. An empty allowed set
    // lets any byte pass.
    const auto byteList = [&o](const char* key, int count, const QSet<QString>& allowed,
                               QStringList& target) {
        const QJsonArray a = o.value(QLatin1String(key)).toArray();
        if (a.size() != count) return;
        QStringList list;
        for (const auto& v : a) {
            const QString s = v.toString().toUpper();
            if (!isByte(s) || (!allowed.isEmpty() && !allowed.contains(s))) return;
            list.append(s);
        }
        target = list;
    };
    // JSON numbers arrive as doubles. The range is tested before the conversion, since turning a
    // double that does not fit into an int is undefined, and the last comparison refuses fractions
    // such as 7.5.
    const auto intIn = [&o](const char* key, int low, int high, int& target) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isDouble()) return;
        const double d = v.toDouble();
        if (d >= low && d <= high && d == int(d)) target = int(d);
    };
    // Walks the numbers the panel already has, so unknown keys in the JSON are ignored and the
    // order that reports depend on stays as it was.
    const auto pairs = [&o](const char* key, QList<QPair<QString, QString>>& target) {
        const QJsonObject m = o.value(QLatin1String(key)).toObject();
        for (auto& [number, value] : target) {
            const QString v = m.value(number).toString();
            if (v == QLatin1String("01") || v == QLatin1String("02")) value = v;
        }
    };

    int state = m_state;
    intIn("state", 1, 9, state);
    // The range lets 4 to 8 through as well, which are no states of this panel, so the four valid
    // ones are named here.
    if (state == 1 || state == 2 || state == 3 || state == 9) m_state = state;
    byteList("areas", 4, {"00", "03"}, m_areas);
    byteList("sensors", kSlots, {}, m_sensors);
    byteList("actions", kSlots, {}, m_actions);
    pairs("options", m_options);
    const QJsonValue offset = o.value(QLatin1String("clockOffsetMs"));
    // A panel clock more than a century off is damage, not a setting.
    if (offset.isDouble() && qAbs(offset.toDouble()) < 100.0 * 366 * 24 * 3600 * 1000)
        m_clockOffsetMs = qint64(offset.toDouble());
    // Only the form is checked, so "FF", the value for no zone, can be read back although a clock
    // command would refuse it.
    const QString zone = o.value(QLatin1String("zone")).toString().toUpper();
    if (isByte(zone)) m_zone = zone;
    const QJsonArray delays = o.value(QLatin1String("delays")).toArray();
    if (delays.size() == 3) {
        std::array<int, 3> d = m_delays;
        bool good = true;
        for (int i = 0; i < 3; ++i) {
            // The default of -1 makes an entry that is not a number fail the range test. d is a
            // copy, so one bad entry leaves all three delays unchanged.
            const double v = delays[i].toDouble(-1);
            good = good && v >= 1 && v <= 255 && v == int(v);
            d[i] = int(v);
        }
        if (good) m_delays = d;
    }
    const QJsonArray phones = o.value(QLatin1String("phones")).toArray();
    if (phones.size() == 6) {
        // Only valid numbers are added, so six entries at the end mean that all six passed. A list
        // cut short by a bad one is dropped as a whole.
        QStringList list;
        for (const auto& v : phones)
            if (isDialText(v.toString().toUpper())) list.append(v.toString().toUpper());
        if (list.size() == 6) m_phones = list;
    }
    const QJsonArray voices = o.value(QLatin1String("voices")).toArray();
    if (voices.size() == 4) {
        std::array<int, 4> v = m_voices;
        bool good = true;
        for (int i = 0; i < 4; ++i) {
            const double s = voices[i].toDouble(-1);
            // Unlike the delays, 0 is valid here: it marks a message that is not recorded.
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
    // Empty is a proper value: no relay zone has been set yet.
    if (relayZone.isEmpty() || isByte(relayZone)) m_relayZone = relayZone;
    return true;
}

// Keys and shapes must match what restore() reads. Options and contacts are stored by number, so
// their order in the JSON does not matter, while lists such as sensors and phones are read by
// position.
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
    // A JSON number is a double, exact for whole numbers up to 2^53. The century that restore()
    // allows is about 3.2e12 milliseconds, far below that.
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
    // Reports share one form: a code byte, a length byte, then that many data bytes. State 3 gives
    // "310103". A change to the data of a report needs a matching length in its prefix.
    return QStringLiteral("3101") + hex2(m_state);
}

QString PanelEmulator::areaReport() const {
    // Two bytes past the four areas are the panel's own (always on).
    return QStringLiteral("6307FF") + m_areas.join(QString()) + QStringLiteral("0303");
}

QString PanelEmulator::sensorReport() const {
    // The length 41 is hexadecimal for 65: the FF byte and one byte for each of 64 slots. It is
    // right only as long as kSlots is 64.
    return QStringLiteral("6141FF") + m_sensors.join(QString());
}

QString PanelEmulator::actionReport() const {
    // Length 42 is 66 bytes: two FF bytes and one action for each of 64 slots, in the same order
    // as the sensor report.
    return QStringLiteral("6242FFFF") + m_actions.join(QString());
}

QString PanelEmulator::optionsReport() const {
    // Full panels report the three alarm follow-up options as well.
    const int count = m_family == PanelFamily::PN7214 ? 12 : 9;
    // The length counts the FF byte too: 0D is 13 for twelve options, 0A is 10 for nine. The
    // shorter report simply stops after the first nine of kOptionOrder.
    QString text = (count == 12 ? QStringLiteral("300DFF") : QStringLiteral("300AFF"));
    for (int i = 0; i < count; ++i)
        text += m_options[i].second;
    return text;
}

QString PanelEmulator::clockReport(qint64 nowMs) const {
    // The offset already holds the panel's whole shift from real time. Reading the sum as UTC
    // keeps the computer's own time zone and its summer time out of the result.
    const QDateTime clock = QDateTime::fromMSecsSinceEpoch(nowMs + m_clockOffsetMs, Qt::UTC);
    return QStringLiteral("0008") + clock.toString(QStringLiteral("yyyyMMddHHmmss")) + m_zone;
}

QString PanelEmulator::delaysReport() const {
    // The defaults 30, 20 and 180 give "01031E14B4".
    return QStringLiteral("0103") + hex2(m_delays[0]) + hex2(m_delays[1]) + hex2(m_delays[2]);
}

QString PanelEmulator::phonesReport() const {
    // Length 31 is 49 bytes: the FF byte and six numbers of eight bytes each.
    return QStringLiteral("1031FF") + m_phones.join(QString());
}

QString PanelEmulator::contactsReport() const {
    // Length 06 is the FF byte and five contact values; their numbers are not sent, so the order
    // of m_contacts tells which is which.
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

bool PanelEmulator::inInstallerMode(const QString& userKey, qint64 nowMs) const {
    // The test for an empty holder keeps an empty userKey from matching when nobody is in
    // installer mode. Exactly kInstallerIdleMs of silence still counts as in time, as it does in
    // handle().
    return !m_installer.isEmpty() && m_installer == userKey &&
           nowMs - m_installerSeenMs <= kInstallerIdleMs;
}

// Counts without removing old entries, since the method is const. An entry exactly kGuessWindowMs
// old no longer counts, the same edge mayGuess() uses.
int PanelEmulator::wrongCodesWithinHour(qint64 nowMs) const {
    int n = 0;
    for (const qint64 at : m_wrongCodesMs)
        n += at > nowMs - kGuessWindowMs ? 1 : 0;
    return n;
}

// Must be asked before a code is compared, with guessed() called after the comparison. Two limits
// apply: a wait for one user after kMaxWrongCodes in a row, and a cap on the wrong codes of all
// users together within the window.
bool PanelEmulator::mayGuess(const QString& userKey, qint64 nowMs) {
    const qint64 hourAgo = nowMs - kGuessWindowMs;
    // Times are appended as they happen, so the oldest stands first and the loop can stop at the
    // first one still inside the window.
    while (!m_wrongCodesMs.isEmpty() && m_wrongCodesMs.first() <= hourAgo)
        m_wrongCodesMs.removeFirst();
    // Only the users of the last hour are kept.
    m_guessers.removeIf([&](decltype(m_guessers)::iterator it) {
        return it->waitUntilMs <= nowMs && it->lastWrongMs <= hourAgo;
    });
    const auto it = m_guessers.constFind(userKey);
    // A user with no recent wrong code passes even when the shared cap is reached, so the wrong
    // codes of others do not keep the owner out.
    if (it == m_guessers.constEnd()) return true;
    if (nowMs < it->waitUntilMs) return false;
    // The shared cap binds those who gave a wrong code within the window themselves.
    return m_wrongCodesMs.size() < kMaxWrongCodesPerHour || it->lastWrongMs <= hourAgo;
}

// Records the outcome of one comparison for the next mayGuess(). A right code ends the user's row
// of wrong ones, but the times in m_wrongCodesMs stay and still count towards the shared cap.
void PanelEmulator::guessed(const QString& userKey, bool right, qint64 nowMs) {
    if (right) {
        if (const auto it = m_guessers.find(userKey); it != m_guessers.end()) it->inARow = 0;
        return;
    }
    // The index operator creates the entry at a user's first wrong code.
    Guesser& g = m_guessers[userKey];
    g.lastWrongMs = nowMs;
    m_wrongCodesMs.append(nowMs);
    if (++g.inARow >= kMaxWrongCodes) {
        // The row starts again at 0 as the wait begins, so after the wait the user has
        // kMaxWrongCodes tries before the next one.
        g.inARow = 0;
        g.waitUntilMs = nowMs + kLockoutMs;
    }
}

std::optional<int> PanelEmulator::learningSlot() const {
    // Slots count from 1, which leaves 0 free to mean that no slot is learning.
    if (m_learnSlot == 0) return std::nullopt;
    return m_learnSlot;
}

// On refusal the answer is already in out, so the caller has only to return it. The arming state
// is checked first: on an armed panel even the installer gets the state report instead of the
// refusal code.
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

// The event and the changed flag depend on a real change, but the answer goes out each time, so
// arming an armed panel is still answered. notice selects the prefix: "5102" for a change that
// came from the panel itself, "3102" for one a command asked for. A command to state 3 gives
// "31020303".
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
    // Any other state has no wording, and setState() adds no event for an empty text.
    return {};
}

// Goes out as the last byte of the state message: 0A for state 9, 03 otherwise.
int blinkCount(int state) {
    return state == 9 ? 10 : 3;
}
} // namespace

// Turns the zone and row of a command into a slot counted from 1, or 0 when there is no such
// place. On a PN7214, zone 3 row 2 is 8 * 2 + 2 = slot 18 and zone 5 row 4 is slot 36.
int PanelEmulator::slotOf(int zone, int row) const {
    if (m_family == PanelFamily::PN7214) {
        if (zone >= 1 && zone <= 4 && row >= 1 && row <= 8) return 8 * (zone - 1) + row;
        if (zone == 5 && row >= 1 && row <= 32) return 32 + row;
        return 0;
    }
    // The other families have no zones: the zone byte must be FF and the row is the slot itself.
    if (zone == 0xFF && row >= 1 && row <= kSlots) return row;
    return 0;
}

// Ends a recording or playback whose time has run out since the last voice command. Voice handlers
// call it before they look at m_voice, or they would take a finished message for a running one. A
// recording that reached the limit is stored at full length; out may be null.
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

// --- commands ---

// One command as it reached the panel: command byte, length byte and exactly that much data.
struct PanelEmulator::Request {
    // Identifies the sender for installer mode and the guess limits; who is only the wording for
    // event texts.
    QString userKey;
    QString who;
    int command = 0;
    int length = 0;
    // Upper-case hex digits, exactly two for each byte of length; handle() drops a command that is
    // shorter.
    QString data;
    qint64 nowMs = 0;

    QString byte(int k) const { return byteAt(data, k); }
};

namespace {
// The command bytes the panel knows.
enum Command : int {
    SetClock = 0x00, // length 7: date and time; length 8: date, time and zone
    // setDelay() takes the command less 1 as the index into m_delays, so these three values must
    // stay 1, 2 and 3.
    SetExitDelay = 0x01,
    SetEntryDelay = 0x02,
    SetAlarmTime = 0x03,
    SetPhone = 0x10,
    SetSirenMode = 0x18,
    SetRingTime = 0x19,
    RecordVoice = 0x1C, // message 00 stops whatever runs
    DeleteVoice = 0x1D,
    SetOption = 0x30,
    SetState = 0x31,
    RaisePanic = 0x32,
    ChangeSensor = 0x60, // enrol, remove, remove a zone, stop learning
    SetAction = 0x62,
    SetArea = 0x63,
    SetContact = 0x68,
    ChangeInstallerCode = 0x70,
    ChangeUserCode = 0x71,
    SetLanguage = 0x78,
    // The code of a Read command is that of its report plus 80 in hex: B1 is answered with
    // "31...", E1 with "61...".
    ReadClock = 0x80,
    ReadDelays = 0x81,
    ReadPhones = 0x90,
    ReadSirenMode = 0x98,
    ReadRingTime = 0x99,
    PlayVoice = 0x9C,
    EventsOpened = 0xAC,
    ReadOptions = 0xB0,
    ReadState = 0xB1,
    ReadSensors = 0xE1,
    ReadActions = 0xE2,
    ReadAreas = 0xE3,
    ReadContacts = 0xE8,
    Installer = 0xF0, // length 3: enter with the code; length 0: leave
    ReadLanguage = 0xF8,
    ReadVersion = 0xFC,
};
} // namespace

// One handler per command. Each is called only with a length its table entry allows and, for the
// installer's commands, only while the sender holds installer mode on a disarmed panel.
struct PanelEmulator::Commands {
    using Handler = void (*)(PanelEmulator&, const Request&, PanelOutput&);
    enum class Families { Every, Settings, Full }; // Settings: not S1; Full: PN7214 only
    // Installer entries pass through writeAllowed() in handle() before their handler runs; Open
    // ones go straight to it.
    enum class Access { Open, Installer };
    // For commands whose handler does not look at the data, so that any length will do.
    static constexpr int kAnyLength = -1;
    // One command may have several entries that differ in length, such as Installer with 3 to
    // enter and 0 to leave. The table is searched in order and the first match is used.
    struct Entry {
        int command;
        int length;
        Families families;
        Access access;
        Handler handler;
    };
    static const Entry kTable[];

    static bool knows(const Entry& e, PanelFamily family) {
        switch (e.families) {
        case Families::Every:
            return true;
        case Families::Settings:
            return family != PanelFamily::S1;
        case Families::Full:
            return family == PanelFamily::PN7214;
        }
        return false;
    }

    // --- state and areas ---
    static void readState(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(p.stateReport());
    }
    // Serves two commands: SetState takes 1, 2 or 3 and RaisePanic takes 9. Neither needs
    // installer mode. A value that does not fit changes nothing and returns the present state to
    // the sender.
    static void setState(PanelEmulator& p, const Request& r, PanelOutput& out) {
        const int s = hexValue(r.data);
        const bool valid = r.command == SetState ? (s == 1 || s == 2 || s == 3) : s == 9;
        if (!valid) {
            out.requester(p.stateReport());
            return;
        }
        p.setState(s, stateEvent(s, r.who), blinkCount(s), false, out);
    }
    static void readAreas(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(p.areaReport());
    }
    // Data is the area number and its new value: "0200" switches the second area off. The table
    // lists this command for every family, so the others get a refusal here rather than silence.
    // The areas decide which of slots 1 to 32 are watched in home arming.
    static void setArea(PanelEmulator& p, const Request& r, PanelOutput& out) {
        // Areas change only in the home state, and only full panels have them.
        if (p.m_family != PanelFamily::PN7214 || p.m_state != 2) {
            out.requester(kRefused);
            return;
        }
        const int area = hexValue(r.byte(0));
        const QString value = r.byte(1);
        if (area < 1 || area > 4 ||
            (value != QLatin1String("03") && value != QLatin1String("00"))) {
            out.requester(p.areaReport());
            return;
        }
        if (p.m_areas[area - 1] != value) {
            p.m_areas[area - 1] = value;
            out.changed = true;
        }
        out.all(p.areaReport());
    }
    static void eventsOpened(PanelEmulator&, const Request&, PanelOutput&) {
        // The app opened its event list; nothing to answer.
    }
    static void readVersion(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(p.versionReport());
    }

    // --- installer mode and codes ---
    static void enterInstaller(PanelEmulator& p, const Request& r, PanelOutput& out) {
        // Comes before the comparison, so during a wait even the right code is refused.
        if (!p.mayGuess(r.userKey, r.nowMs)) {
            out.requester(kRefused);
            return;
        }
        // On an armed panel the code is not compared, so the attempt does not count as a guess.
        if (p.m_state != 1) {
            out.requester(p.stateReport());
            return;
        }
        if (r.data == padCode(p.m_installerCode)) {
            // One installer at a time: the last one to give the code holds installer mode.
            if (p.m_installer != r.userKey) p.m_learnSlot = 0;
            // A former holder loses the mode at this point: inInstallerMode() no longer matches
            // them, and their next settings command is refused.
            p.m_installer = r.userKey;
            p.m_installerSeenMs = r.nowMs;
            p.guessed(r.userKey, true, r.nowMs);
            out.requester(kAccepted);
            return;
        }
        p.guessed(r.userKey, false, r.nowMs);
        out.requester(kRefused);
    }
    // A sender who does not hold installer mode changes nothing. No answer is sent either way, and
    // a slot still waiting for its sensor stops waiting.
    static void leaveInstaller(PanelEmulator& p, const Request& r, PanelOutput&) {
        if (p.m_installer != r.userKey) return;
        p.m_installer.clear();
        p.m_learnSlot = 0;
    }
    // Data is the old code and then the new one, six places each: "5678FF2468FF" turns 5678 into
    // 2468. Knowing the old code is the permission, so installer mode is not needed, but the panel
    // must be disarmed.
    static void changeCode(PanelEmulator& p, const Request& r, PanelOutput& out) {
        if (p.m_state != 1) {
            out.requester(p.stateReport());
            return;
        }
        // The old code is a guess like the installer code: otherwise a code change would be a
        // way to guess it without any limit.
        if (!p.mayGuess(r.userKey, r.nowMs)) {
            out.requester(kRefused);
            return;
        }
        // A reference, so that the assignment further down writes into the panel's own code.
        QString& code = r.command == ChangeInstallerCode ? p.m_installerCode : p.m_userCode;
        const QString& other = r.command == ChangeInstallerCode ? p.m_userCode : p.m_installerCode;
        const bool right = r.data.left(6) == padCode(code);
        // Counted before the new code is examined: the right old code ends the row of wrong ones
        // even if the change then fails with kBadValue.
        p.guessed(r.userKey, right, r.nowMs);
        if (!right) {
            out.requester(kRefused);
            return;
        }
        const std::optional<QString> fresh = parseCode(r.data.mid(6, 6));
        // A new code has one to six digits (as many as the app lets one type) and is not the
        // other code.
        if (!fresh || fresh->isEmpty() || *fresh == other) {
            out.requester(kBadValue);
            return;
        }
        // Giving the same code again is accepted, but leaves changed unset.
        if (code != *fresh) {
            code = *fresh;
            out.changed = true;
        }
        out.requester(kAccepted);
    }

    // --- sensors and actions ---
    static void readSensors(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(p.sensorReport());
    }
    // Data is zone, row and operation: 01 starts learning and 02 removes. "FFFF00" stops learning
    // and must be handled before slotOf(), because row FF is no slot.
    static void changeSensor(PanelEmulator& p, const Request& r, PanelOutput& out) {
        const int zone = hexValue(r.byte(0));
        const int row = hexValue(r.byte(1));
        const QString op = r.byte(2);
        if (zone == 0xFF && row == 0xFF && op == QLatin1String("00")) {
            p.m_learnSlot = 0;
            out.all(p.sensorReport());
            return;
        }
        // Leaves an empty slot alone, so that removing nothing does not set changed.
        const auto clear = [&p, &out](int s) {
            if (p.m_sensors[s - 1] == QLatin1String("00")) return;
            p.m_sensors[s - 1] = QStringLiteral("00");
            p.m_actions[s - 1] = QStringLiteral("01");
            if (p.m_learnSlot == s) p.m_learnSlot = 0;
            out.changed = true;
        };
        // Row FF removes many at once: the whole panel with zone FF, or one zone on a PN7214.
        if (row == 0xFF && op == QLatin1String("02")) {
            if (zone == 0xFF) {
                for (int s = 1; s <= kSlots; ++s)
                    clear(s);
            } else if (p.m_family == PanelFamily::PN7214 && zone >= 1 && zone <= 5) {
                // Zone 3 covers slots 17 to 24. Zone 5 starts at 33 and runs to the last slot, as
                // in slotOf().
                const int first = 8 * (zone - 1) + 1;
                const int last = zone == 5 ? kSlots : first + 7;
                for (int s = first; s <= last; ++s)
                    clear(s);
            } else {
                out.requester(p.sensorReport());
                return;
            }
            out.all(p.sensorReport());
            return;
        }
        const int s = p.slotOf(zone, row);
        if (s == 0) {
            out.requester(p.sensorReport());
            return;
        }
        if (op == QLatin1String("01")) {
            if (p.m_sensors[s - 1] != QLatin1String("00")) {
                out.requester(p.sensorReport()); // taken: the report shows it
                return;
            }
            // Learn mode: the panel waits for a sensor to transmit (sensorTransmits).
            p.m_learnSlot = s;
            // No slot has changed yet, so only the sender gets an answer; the new sensor report
            // follows from sensorTransmits().
            out.requester(kAccepted);
            return;
        }
        if (op == QLatin1String("02")) {
            clear(s);
            out.all(p.sensorReport());
            return;
        }
        out.requester(p.sensorReport());
    }
    static void readActions(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(p.actionReport());
    }
    // Addressed by zone and row like changeSensor(): on a PN7214 "010211" gives slot 2 the action
    // "11". An empty slot takes no action, and the present report goes back to the sender instead.
    static void setAction(PanelEmulator& p, const Request& r, PanelOutput& out) {
        const int s = p.slotOf(hexValue(r.byte(0)), hexValue(r.byte(1)));
        const QString code = r.byte(2);
        if (s == 0 || p.m_sensors[s - 1] == QLatin1String("00") || !kActionCodes.contains(code)) {
            out.requester(p.actionReport());
            return;
        }
        if (p.m_actions[s - 1] != code) {
            p.m_actions[s - 1] = code;
            out.changed = true;
        }
        out.all(p.actionReport());
    }

    // --- clock and delays ---
    static void readClock(PanelEmulator& p, const Request& r, PanelOutput& out) {
        out.all(p.clockReport(r.nowMs));
    }
    // "0007": the date and time become the panel's wall clock, its zone stays. "0008": the date
    // and time are the relay's (UTC) and the zone byte says where the panel is; the panel's wall
    // clock is that time moved by the zone's hours.
    static void setClock(PanelEmulator& p, const Request& r, PanelOutput& out) {
        // The data may still hold the letters A to F at this point, which the loop below finds.
        const QString digits = r.data.left(14);
        bool digitsOnly = true;
        for (QChar c : digits)
            digitsOnly = digitsOnly && c.isDigit() && c.unicode() < 128;
        const QDate date = QDate::fromString(digits.left(8), QStringLiteral("yyyyMMdd"));
        const QTime time = QTime::fromString(digits.mid(8), QStringLiteral("HHmmss"));
        const std::optional<int> zoneHours =
            r.length == 8 ? zoneOffsetHours(r.byte(7)) : std::optional<int>(0);
        // QDateTime takes an invalid time as midnight: 23:60 must not pass for 00:00.
        if (!digitsOnly || !date.isValid() || !time.isValid() || !zoneHours) {
            out.requester(p.clockReport(r.nowMs));
            return;
        }
        // Noon with zone "08" becomes 20:00 and with "85" becomes 07:00. At length 7 the hours are
        // 0, so the time is taken as it is.
        const QDateTime when = QDateTime(date, time, Qt::UTC).addSecs(qint64(*zoneHours) * 3600);
        // Keeping the distance to real time, not the time itself, lets the clock run on without a
        // timer: clockReport() adds it to a later nowMs.
        p.m_clockOffsetMs = when.toMSecsSinceEpoch() - r.nowMs;
        if (r.length == 8) p.m_zone = r.byte(7);
        out.changed = true;
        // The full report is the prefix "0008", 14 digits and the zone; mid(4, 14) takes just the
        // digits.
        if (r.length == 7)
            out.all(QStringLiteral("0007") + p.clockReport(r.nowMs).mid(4, 14));
        else
            out.all(p.clockReport(r.nowMs));
    }
    static void readDelays(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(p.delaysReport());
    }
    static void setDelay(PanelEmulator& p, const Request& r, PanelOutput& out) {
        // One byte cannot exceed 255, the upper limit restore() uses too, so only 0 needs
        // refusing.
        const int seconds = hexValue(r.data);
        if (seconds < 1) {
            out.requester(p.delaysReport());
            return;
        }
        if (p.m_delays[r.command - 1] != seconds) {
            p.m_delays[r.command - 1] = seconds;
            out.changed = true;
        }
        out.all(p.delaysReport());
    }

    // --- options ---
    static void readOptions(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(p.optionsReport());
    }
    static void setOption(PanelEmulator& p, const Request& r, PanelOutput& out) {
        // The place in kOptionOrder is also the place in m_options: "8102" finds index 6 and sets
        // that option to "02".
        const int index = kOptionOrder.indexOf(r.byte(0));
        const QString value = r.byte(1);
        if (index < 0 || (value != QLatin1String("01") && value != QLatin1String("02"))) {
            out.requester(p.optionsReport());
            return;
        }
        if (p.m_options[index].second != value) {
            p.m_options[index].second = value;
            out.changed = true;
        }
        out.all(p.optionsReport());
    }

    // --- phone numbers ---
    static void readPhones(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(p.phonesReport());
    }
    static void setPhone(PanelEmulator& p, const Request& r, PanelOutput& out) {
        const int index = hexValue(r.byte(0));
        // The nine data bytes are the number's place, 1 to 6, and then sixteen characters of dial
        // text.
        const QString number = r.data.mid(2, 16);
        if (index < 1 || index > 6 || !isDialText(number)) {
            out.requester(p.phonesReport());
            return;
        }
        if (p.m_phones[index - 1] != number) {
            p.m_phones[index - 1] = number;
            out.changed = true;
        }
        out.all(p.phonesReport());
    }

    // --- voice messages ---
    static QString digit(int m) { return QString::number(m, 16).toUpper(); }
    // Stores the recording under way and does nothing when there is none, so callers need not ask
    // first. Time is rounded to the nearest second: 2600 ms gives 3. The lower limit of 1 keeps a
    // very short recording from looking like an empty message.
    static void finishRecording(PanelEmulator& p, qint64 nowMs, PanelOutput& out) {
        if (p.m_voice.kind != Voice::Record) return;
        const qint64 elapsed = (nowMs - p.m_voice.startMs + 500) / 1000;
        p.m_voices[p.m_voice.message - 1] = int(std::clamp<qint64>(elapsed, 1, kMaxRecordSeconds));
        out.changed = true;
        p.m_voice = {};
    }
    static void playVoice(PanelEmulator& p, const Request& r, PanelOutput& out) {
        // Playing needs no installer code.
        const int message = hexValue(r.data);
        if (message < 1 || message > 4) return;
        // Both calls come before m_voices is read: playing a message that is still being recorded
        // first ends the recording and then plays its new length.
        p.settleVoice(r.nowMs, &out);
        finishRecording(p, r.nowMs, out);
        const int seconds = p.m_voices[message - 1];
        // A message with nothing recorded starts no playback, but it does stop what was running,
        // and the answer carries 00 seconds. Message 2 with 5 seconds is answered "9C028205".
        p.m_voice = seconds > 0 ? Voice{Voice::Play, message, r.nowMs, seconds} : Voice{};
        out.all(QStringLiteral("9C02") + QLatin1Char('8') + digit(message) + hex2(seconds));
    }
    static void recordVoice(PanelEmulator& p, const Request& r, PanelOutput& out) {
        const int message = hexValue(r.data);
        p.settleVoice(r.nowMs, &out);
        if (message == 0) { // stop
            // The stop answer names what was stopped: "1C02" with the message for a recording,
            // "9C02" for a playback, and "1C020000" when nothing ran.
            if (p.m_voice.kind == Voice::Record) {
                // Copied first, because finishRecording() clears m_voice.
                const int m = p.m_voice.message;
                finishRecording(p, r.nowMs, out);
                out.all(QStringLiteral("1C02") + QLatin1Char('0') + digit(m) +
                        QStringLiteral("00"));
            } else if (p.m_voice.kind == Voice::Play) {
                out.all(QStringLiteral("9C02") + QLatin1Char('8') + digit(p.m_voice.message) +
                        QStringLiteral("00"));
                p.m_voice = {};
            } else {
                out.all(QStringLiteral("1C020000"));
            }
            return;
        }
        if (message < 1 || message > 4) return;
        finishRecording(p, r.nowMs, out);
        // The stored length of the message is left alone until the recording ends; the answer
        // gives the most seconds it may take.
        p.m_voice = Voice{Voice::Record, message, r.nowMs, kMaxRecordSeconds};
        out.all(QStringLiteral("1C02") + QLatin1Char('0') + digit(message) +
                hex2(kMaxRecordSeconds));
    }
    static void deleteVoice(PanelEmulator& p, const Request& r, PanelOutput& out) {
        const int message = hexValue(r.data);
        // A recording that has just reached its limit is stored by this call and can then be
        // deleted.
        p.settleVoice(r.nowMs, &out);
        if (message < 1 || message > 4 || p.m_voices[message - 1] == 0) {
            out.requester(kFailed);
            return;
        }
        // Deleting the message that is playing or being recorded over ends that as well, without
        // storing it.
        if (p.m_voice.message == message) p.m_voice = {};
        p.m_voices[message - 1] = 0;
        out.changed = true;
        out.requester(kAccepted);
    }

    // --- siren, contacts, language ---
    static void readSirenMode(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(QStringLiteral("1801") + p.m_sirenMode);
    }
    static void setSirenMode(PanelEmulator& p, const Request& r, PanelOutput& out) {
        if (r.data != QLatin1String("01") && r.data != QLatin1String("02")) {
            out.requester(QStringLiteral("1801") + p.m_sirenMode);
            return;
        }
        // Compared before the assignment below; after it the two would be equal and changed would
        // stay false.
        out.changed = p.m_sirenMode != r.data;
        p.m_sirenMode = r.data;
        out.all(QStringLiteral("1801") + p.m_sirenMode);
    }
    static void readRingTime(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(QStringLiteral("1901") + hex2(p.m_ringTime));
    }
    static void setRingTime(PanelEmulator& p, const Request& r, PanelOutput& out) {
        const int ring = hexValue(r.data);
        if (ring < 1 || ring > 15) {
            out.requester(QStringLiteral("1901") + hex2(p.m_ringTime));
            return;
        }
        out.changed = p.m_ringTime != ring;
        p.m_ringTime = ring;
        out.all(QStringLiteral("1901") + hex2(p.m_ringTime));
    }
    static void readContacts(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(p.contactsReport());
    }
    static void setContact(PanelEmulator& p, const Request& r, PanelOutput& out) {
        // An unknown contact number gives -1 and is refused, so the index used below fits
        // m_contacts.
        const int index = kContactOrder.indexOf(r.byte(0));
        const QString value = r.byte(1);
        if (index < 0 || (value != QLatin1String("01") && value != QLatin1String("02"))) {
            out.requester(p.contactsReport());
            return;
        }
        out.changed = p.m_contacts[index].second != value;
        p.m_contacts[index].second = value;
        out.all(p.contactsReport());
    }
    static void readLanguage(PanelEmulator& p, const Request&, PanelOutput& out) {
        out.all(QStringLiteral("7801") + hex2(p.m_language));
    }
    static void setLanguage(PanelEmulator& p, const Request& r, PanelOutput& out) {
        const int language = hexValue(r.data);
        if (language < 1 || language > 6) {
            out.requester(QStringLiteral("7801") + hex2(p.m_language));
            return;
        }
        out.changed = p.m_language != language;
        p.m_language = language;
        out.all(QStringLiteral("7801") + hex2(p.m_language));
    }
};

// Which family knows a command, which lengths it takes, whether it needs installer mode and who
// handles it. A command a family does not know, or a length not listed, gets no answer.
const PanelEmulator::Commands::Entry PanelEmulator::Commands::kTable[] = {
    {ReadState, kAnyLength, Families::Every, Access::Open, &readState},
    {SetState, 1, Families::Every, Access::Open, &setState},
    {RaisePanic, 1, Families::Every, Access::Open, &setState},
    {ReadAreas, kAnyLength, Families::Every, Access::Open, &readAreas},
    {SetArea, 2, Families::Every, Access::Open, &setArea},
    {EventsOpened, kAnyLength, Families::Every, Access::Open, &eventsOpened},
    {Installer, 3, Families::Every, Access::Open, &enterInstaller},
    {Installer, 0, Families::Every, Access::Open, &leaveInstaller},
    {ChangeInstallerCode, 6, Families::Every, Access::Open, &changeCode},
    {ReadVersion, kAnyLength, Families::Every, Access::Open, &readVersion},

    {ReadSensors, kAnyLength, Families::Settings, Access::Open, &readSensors},
    {ChangeSensor, 3, Families::Settings, Access::Installer, &changeSensor},
    {ReadActions, kAnyLength, Families::Settings, Access::Open, &readActions},
    {SetAction, 3, Families::Settings, Access::Installer, &setAction},
    {ReadClock, kAnyLength, Families::Settings, Access::Open, &readClock},
    {SetClock, 7, Families::Settings, Access::Installer, &setClock},
    {SetClock, 8, Families::Settings, Access::Installer, &setClock},
    {ReadDelays, kAnyLength, Families::Settings, Access::Open, &readDelays},
    {SetExitDelay, 1, Families::Settings, Access::Installer, &setDelay},
    {SetEntryDelay, 1, Families::Settings, Access::Installer, &setDelay},
    {SetAlarmTime, 1, Families::Settings, Access::Installer, &setDelay},
    {ReadOptions, kAnyLength, Families::Settings, Access::Open, &readOptions},
    {SetOption, 2, Families::Settings, Access::Installer, &setOption},
    {ReadContacts, kAnyLength, Families::Settings, Access::Open, &readContacts},
    {SetContact, 2, Families::Settings, Access::Installer, &setContact},
    {ReadLanguage, kAnyLength, Families::Settings, Access::Open, &readLanguage},
    {SetLanguage, 1, Families::Settings, Access::Installer, &setLanguage},

    {ReadPhones, kAnyLength, Families::Full, Access::Open, &readPhones},
    {SetPhone, 9, Families::Full, Access::Installer, &setPhone},
    {PlayVoice, 1, Families::Full, Access::Open, &playVoice},
    {RecordVoice, 1, Families::Full, Access::Installer, &recordVoice},
    {DeleteVoice, 1, Families::Full, Access::Installer, &deleteVoice},
    {ReadSirenMode, kAnyLength, Families::Full, Access::Open, &readSirenMode},
    {SetSirenMode, 1, Families::Full, Access::Installer, &setSirenMode},
    {ReadRingTime, kAnyLength, Families::Full, Access::Open, &readRingTime},
    {SetRingTime, 1, Families::Full, Access::Installer, &setRingTime},
    {ChangeUserCode, 6, Families::Full, Access::Open, &changeCode},
};

// Looks at the command and the family but not at the length, so it can be true for a command that
// handle() then leaves unanswered.
bool PanelEmulator::supports(int command) const {
    for (const Commands::Entry& e : Commands::kTable)
        if (e.command == command && Commands::knows(e, m_family)) return true;
    return false;
}

// Runs one command from userKey. "310103" is command 31, length 1 and data "03". Text that is not
// hex, too short or of a command the family does not know gives an empty output and does not touch
// installer mode.
PanelOutput PanelEmulator::handle(const QString& userKey, int slot, const QString& who,
                                  const QString& codeAndData, qint64 nowMs) {
    Q_UNUSED(slot);
    PanelOutput out;
    if (codeAndData.size() < 4 || !isHexText(codeAndData)) return out;
    const QString text = codeAndData.toUpper();
    Request r{userKey, who, hexValue(text.left(2)), hexValue(text.mid(2, 2)), {}, nowMs};
    // Anything after the announced length is ignored; too little data fails the size test on the
    // next line.
    r.data = text.mid(4, 2 * r.length);
    if (r.data.size() != 2 * r.length || !supports(r.command)) return out;

    // Any word from the installer keeps installer mode open; silence ends it.
    if (!m_installer.isEmpty() && nowMs - m_installerSeenMs > kInstallerIdleMs) {
        // Must come before the line that renews the time, or a holder back from a long silence
        // would find installer mode still open.
        m_installer.clear();
        m_learnSlot = 0;
    }
    // Reading counts as well, and so does a known command with a length that no entry takes.
    if (!m_installer.isEmpty() && m_installer == userKey) m_installerSeenMs = nowMs;

    for (const Commands::Entry& e : Commands::kTable) {
        if (e.command != r.command || !Commands::knows(e, m_family)) continue;
        // Goes on searching, because a later entry may take the same command with another length.
        if (e.length != Commands::kAnyLength && e.length != r.length) continue;
        if (e.access == Commands::Access::Installer && !writeAllowed(userKey, nowMs, out))
            return out;
        e.handler(*this, r, out);
        return out;
    }
    return out;
}

// Smoke, heat, gas and panic sensors alarm whatever the arming state; types that start with 2
// alarm only when they are watched. Whatever does not alarm gives a plain event and leaves the
// state alone.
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
        // Slot 12 belongs to area index (12 - 1) / 8 = 1, the second. Slots above 32 have no area
        // and count as switched on.
        if (m_family == PanelFamily::PN7214 && slot <= 32)
            areaOn = m_areas[(slot - 1) / 8] == QLatin1String("03");
        const bool watched = m_state == 3 || m_state == 9 ||
                             (m_state == 2 && action[0] == QLatin1Char('0') && areaOn);
        if (watched) alarm = QStringLiteral("#Alarm! ");
    }
    if (!alarm.isEmpty()) {
        out.events.append(alarm + name);
        // In state 9 the alarm is still added as an event, but the state message is not sent
        // again. The event text passed on is empty because the alarm line is already in events.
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

// A change made at the panel, so neither a code nor installer mode is asked for. The message goes
// out as a notice, and an unknown state gives an empty output.
PanelOutput PanelEmulator::keypadState(int state, qint64 nowMs) {
    Q_UNUSED(nowMs);
    PanelOutput out;
    if (state != 1 && state != 2 && state != 3 && state != 9) return out;
    setState(state, stateEvent(state, QString()), blinkCount(state), true, out);
    return out;
}

// Completes the learning that changeSensor() began: the waiting slot takes the type and its
// default action. Without a waiting slot, or with type "00", nothing happens.
PanelOutput PanelEmulator::sensorTransmits(const QString& typeCode, qint64 nowMs) {
    PanelOutput out;
    const QString type = typeCode.toUpper();
    if (m_learnSlot == 0 || !isByte(type) || type == QLatin1String("00")) return out;
    // handle() ends idle installer mode only when a command arrives, so the idle time is checked
    // here as well and learning ends with it.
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

// An empty action is allowed and means the default; type "00" is allowed too and empties the slot.
bool PanelEmulator::isSensorSeed(const SensorSeed& seed) {
    return seed.slot >= 1 && seed.slot <= kSlots && isByte(seed.type) &&
           (seed.action.isEmpty() || kActionCodes.contains(seed.action.toUpper()));
}

// Writes directly, without installer mode and without a PanelOutput, so the caller has to see to
// saving and reporting. A seed that is not valid changes nothing.
bool PanelEmulator::setSensor(const SensorSeed& seed) {
    if (!isSensorSeed(seed)) return false;
    const QString type = seed.type.toUpper();
    const QString action = seed.action.toUpper();
    m_sensors[seed.slot - 1] = type;
    // A given action wins, then an emptied slot gets "01", then the type decides: type "11"
    // without an action gets "02".
    m_actions[seed.slot - 1] = !action.isEmpty()             ? action
                               : type == QLatin1String("00") ? QStringLiteral("01")
                                                             : defaultAction(type);
    // The slot has been set by hand, so it must not wait for a sensor that would overwrite it.
    if (m_learnSlot == seed.slot) m_learnSlot = 0;
    return true;
}

void PanelEmulator::setRelayZone(const QString& zoneByte) {
    // Text that is not one byte is ignored and the former zone stays.
    if (isByte(zoneByte)) m_relayZone = zoneByte.toUpper();
}

// Repeats after ten slots, so slot 11 gets "23" like slot 1. Zero and negative slots are treated
// as slot 1, which keeps the index from going below 0.
QString PanelEmulator::demoSensorType(int slot) {
    static const QStringList cycle = {"23", "20", "21", "10", "24", "22", "11", "12", "01", "02"};
    return cycle[(qMax(1, slot) - 1) % cycle.size()];
}

} // namespace vigil::sim
