/*
 * Defines which settings a sheet can hold and uses that one catalogue to check, save and load
 * sheets. build lists the settings with their kind, range and families; settingNamed, namesOf and
 * accepts answer questions from that list. toJson writes the settings a family has, and fromJson
 * lets a value in only after the same catalogue has accepted its name and value. The catalogue's
 * order also sets the order in which an apply compares and writes. fileNameFor stands apart and
 * reduces a panel's name to a plain file name.
 */
#include "SheetFile.h"

#include "AsciiText.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace vigil::sheet {

namespace {
// Namespace-scope lists that build reads, so the catalogue should first be asked for after static
// initialisation, not from another source file's global objects.
const QStringList kBoth{QStringLiteral("PN7214"), QStringLiteral("RL940")};
const QStringList kFull{QStringLiteral("PN7214")};

Setting flag(const char* name, const QStringList& families = kBoth) {
    return {QLatin1String(name), Setting::Kind::Flag, 0, 0, {}, families};
}
Setting number(const char* name, int min, int max, const QStringList& families = kBoth) {
    return {QLatin1String(name), Setting::Kind::Number, min, max, {}, families};
}
Setting choice(const char* name, const QStringList& choices, const QStringList& families) {
    return {QLatin1String(name), Setting::Kind::Choice, 0, 0, choices, families};
}
// For this kind max is a length, not a value: 16 characters fill the sixteen wire digits that
// wireOf produces. There is no minimum, so an empty number is accepted.
Setting dial(const char* name) {
    return {QLatin1String(name), Setting::Kind::Dial, 0, 16, {}, kFull};
}

const QStringList kZoneTypes{QStringLiteral("none"),   QStringLiteral("watch"),
                             QStringLiteral("remote"), QStringLiteral("smoke"),
                             QStringLiteral("gas"),    QStringLiteral("heat"),
                             QStringLiteral("pir"),    QStringLiteral("window"),
                             QStringLiteral("door"),   QStringLiteral("other")};
// writeOf encodes these by their beginning ("delay", "instant") and their ending ("-partial"), so
// a renamed or added action has to keep that pattern or it would be sent as off.
const QStringList kActions{QStringLiteral("off"),           QStringLiteral("delay"),
                           QStringLiteral("instant"),       QStringLiteral("off-partial"),
                           QStringLiteral("delay-partial"), QStringLiteral("instant-partial")};

QList<Setting> build() {
    QList<Setting> all;
    for (int slot = 1; slot <= 64; ++slot) {
        Setting type = choice("", kZoneTypes, kBoth);
        type.name = QStringLiteral("zone.%1").arg(slot);
        // This flag makes compare put a differing sensor type among the held settings and writeOf
        // return nothing for it, while files still carry it.
        type.writable = false;
        all << type;
    }
    all << number("delay.exit", 0, 255) << number("delay.entry", 0, 255)
        << number("delay.alarm", 0, 255);
    for (const char* o :
         {"option.speaker", "option.buzzer", "option.alarm", "option.remoteOut",
          "option.remoteType", "option.anti", "option.help", "option.chime", "option.windowDoor",
          "option.alarmFollowUp1", "option.alarmFollowUp2", "option.alarmFollowUp3"})
        all << flag(o);
    // The group "push" is what sends these to the account service: writeOf answers with an empty
    // Write for it.
    all << flag("push.repeat") << number("push.count", 1, 10) << number("push.interval", 3, 10);
    for (const char* p : {"phone.1", "phone.2", "phone.3", "phone.4", "phone.5", "phone.6"})
        all << dial(p);
    all << choice("siren.mode", {QStringLiteral("single"), QStringLiteral("all")}, kFull)
        << number("siren.ringTime", 1, 15, kFull);
    all << flag("input.help") << flag("input.smoke") << flag("input.burglary1")
        << flag("input.burglary2", kFull) << flag("input.arm", kFull);
    for (int slot = 1; slot <= 64; ++slot) {
        // On PN7214 the 32 slots fill pages 1 to 4 in writeOf. Slots 33 to 64 have an action on
        // RL940 only, so a PN7214 file that names action.33 is refused as an unknown setting.
        Setting action =
            choice("", kActions, slot <= 32 ? kBoth : QStringList{QStringLiteral("RL940")});
        action.name = QStringLiteral("action.%1").arg(slot);
        all << action;
    }
    // The order matters: writeOf sends the position in this list as the language number, so
    // inserting or moving an entry changes what the panel is told.
    all << choice("language",
                  {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es"),
                   QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("zh-Hant")},
                  kBoth);
    return all;
}

// Compares with the ASCII digits rather than using QChar::isDigit, which would also take digits of
// other scripts. wireOf has a letter for each of the four signs and copies everything else
// unchanged.
bool isDial(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') ||
           c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('+');
}

// fromJson wants exactly this text, so changing it would make sheets already saved count as
// NotASheet.
const QString kFormat = QStringLiteral("vigil-programming-sheet");

// A value as the file wrote it, for a message.
QString textOf(const QJsonValue& v) {
    // The kinds are tried in turn because toString gives an empty string for a value that is not a
    // string. Arrays and objects are only hinted at, not written out.
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull()) return QStringLiteral("null");
    return v.isArray() ? QStringLiteral("[...]") : QStringLiteral("{...}");
}
} // namespace

const QList<Setting>& catalogue() {
    // Built on first use and unchanged afterwards, so the pointers settingNamed hands out stay
    // valid while the program runs.
    static const QList<Setting> all = build();
    return all;
}

const Setting* settingNamed(const QString& name) {
    // Maps each name to its position, which saves a walk through the whole catalogue per lookup.
    // Names have to be unique: with a duplicate the later entry would win.
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> h;
        for (qsizetype i = 0; i < catalogue().size(); ++i)
            h.insert(catalogue()[i].name, i);
        return h;
    }();
    const auto it = index.constFind(name);
    return it == index.constEnd() ? nullptr : &catalogue()[*it];
}

// A family the catalogue does not know gets an empty list, and compare and toJson then find no
// settings to handle.
QStringList namesOf(const QString& family) {
    QStringList names;
    for (const Setting& s : catalogue())
        if (s.families.contains(family)) names << s.name;
    return names;
}

// The type must match exactly, with no conversion: "5" in quotes is not a number and 1 is not a
// flag. Null fits no kind.
bool accepts(const Setting& setting, const QJsonValue& value) {
    switch (setting.kind) {
    case Setting::Kind::Flag:
        return value.isBool();
    case Setting::Kind::Number: {
        if (!value.isDouble()) return false;
        const double v = value.toDouble();
        // JSON numbers are doubles, so a whole value is recognised by surviving the trip through
        // an integer: 30.0 passes, while 2.5 becomes 2 and is refused. Both limits are included.
        return v == double(qint64(v)) && v >= setting.min && v <= setting.max;
    }
    case Setting::Kind::Choice:
        return value.isString() && setting.choices.contains(value.toString());
    case Setting::Kind::Dial: {
        if (!value.isString() || value.toString().size() > setting.max) return false;
        const QString digits = value.toString();
        for (const QChar c : digits)
            if (!isDial(c)) return false;
        return true;
    }
    }
    return false;
}

bool takesAction(const QJsonValue& zoneType) {
    // A value that is missing or not a string reads as empty here and so takes no action; isHeld
    // depends on this for slots that were not read.
    const QString t = zoneType.toString();
    return t == QLatin1String("pir") || t == QLatin1String("window") || t == QLatin1String("door");
}

QByteArray toJson(const Sheet& sheet) {
    // A setting that was not read is left out rather than written as null, which accepts would
    // turn down on loading. Values under names the family lacks are dropped.
    QJsonObject settings;
    // In the catalogue's order, and only names the catalogue has.
    for (const QString& name : namesOf(sheet.family))
        if (sheet.values.contains(name)) settings.insert(name, sheet.values.value(name));
    const QJsonObject file{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("version"), kFormatVersion},
        {QStringLiteral("family"), sheet.family},
        {QStringLiteral("panel"), sheet.panelName},
        {QStringLiteral("identity"), sheet.identity},
        {QStringLiteral("read"), sheet.readAt.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("settings"), settings},
    };
    return QJsonDocument(file).toJson(QJsonDocument::Indented);
}

// Checks go from the outside in: size, JSON form, format, version, family, then each setting. The
// first failure returns a fault and no sheet, so a caller never gets part of one.
Loaded fromJson(const QByteArray& bytes, const QString& family) {
    auto fault = [](Fault::Kind kind, QString setting = {}, QString detail = {}) {
        return Loaded{std::nullopt, Fault{kind, std::move(setting), std::move(detail)}};
    };
    // Tested before parsing, so an oversized file costs no parsing work. A file of exactly the
    // limit is still read.
    if (bytes.size() > kMaxFileBytes) return fault(Fault::Kind::TooLarge);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fault(Fault::Kind::NotASheet);
    const QJsonObject file = doc.object();
    if (file.value(QStringLiteral("format")).toString() != kFormat ||
        !file.value(QStringLiteral("settings")).isObject())
        return fault(Fault::Kind::NotASheet);
    // Comes before the settings, so a file of another version is reported as that and not as
    // having unknown settings.
    const QJsonValue version = file.value(QStringLiteral("version"));
    if (!version.isDouble() || version.toDouble() != kFormatVersion)
        return fault(Fault::Kind::UnknownVersion, {},
                     version.isDouble() ? QString::number(version.toDouble()) : QString());
    const QString fileFamily = file.value(QStringLiteral("family")).toString();
    // A missing family reads as empty and ends here as well. Texts from the file are cut before
    // they go into a fault, here to 40 characters.
    if (fileFamily != family) return fault(Fault::Kind::OtherFamily, {}, fileFamily.left(40));

    Sheet sheet;
    sheet.family = fileFamily;
    sheet.panelName = file.value(QStringLiteral("panel")).toString().left(100);
    const QString identity = file.value(QStringLiteral("identity")).toString();
    // An identity of any other length is emptied without refusing the file. In the same way an
    // unreadable date below only leaves readAt invalid.
    sheet.identity = identity.size() == 16 ? identity : QString();
    sheet.readAt =
        QDateTime::fromString(file.value(QStringLiteral("read")).toString(), Qt::ISODate);
    const QJsonObject settings = file.value(QStringLiteral("settings")).toObject();
    const QStringList names = namesOf(family);
    // The first fault in name order is the one named (a JSON object keeps no order of its own).
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const Setting* s = settingNamed(it.key());
        // Both tests are needed: phone.1 is in the catalogue, but RL940 does not have it, so it
        // counts as unknown for that family.
        if (!s || !names.contains(it.key()))
            return fault(Fault::Kind::UnknownSetting, it.key().left(60));
        if (!accepts(*s, it.value())) {
            return fault(Fault::Kind::OutOfRange, it.key(), textOf(it.value()).left(40));
        }
        // Sensor types are kept too, although they cannot be written; isHeld sorts them out when
        // the sheet is compared.
        sheet.values.insert(it.key(), it.value());
    }
    return {sheet, std::nullopt};
}

QString fileNameFor(const QString& panelName, const QDateTime& at) {
    // Each run of other characters becomes one dash; then no dash at either end.
    QString safe;
    // True while the last character added was a dash standing for replaced characters, so "Main &
    // Hall" gives "Main-Hall". A dash in the name itself is kept and ends the run: "A - B" becomes
    // "A---B".
    bool inRun = false;
    for (const QChar c : panelName) {
        if (isAsciiLetterOrDigit(c) || c == u'_' || c == u'-') {
            safe += c;
            inRun = false;
        } else if (!inRun) {
            safe += u'-';
            inRun = true;
        }
    }
    // The cut comes before the trimming because it can leave a dash at the end: with 39 letters, a
    // space and more text, character 40 is a dash, and trimming leaves the 39 letters.
    safe = safe.left(40);
    qsizetype first = 0, last = safe.size();
    while (first < last && safe[first] == u'-')
        ++first;
    while (last > first && safe[last - 1] == u'-')
        --last;
    safe = safe.mid(first, last - first);
    // A name such as "!!!" shrinks to one dash and then to nothing, which lands here.
    if (safe.isEmpty()) safe = QStringLiteral("panel");
    // The day is taken from the time as passed in, with no conversion to UTC, unlike the read time
    // inside the file.
    return QStringLiteral("sheet-%1-%2.json").arg(safe, at.toString(QStringLiteral("yyyyMMdd")));
}

} // namespace vigil::sheet
