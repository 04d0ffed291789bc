#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace vigil::sheet {

// The installer's programming sheet as a file: every setting the settings screens read, by a
// stable name, with its value in the units the screens show (seconds, minutes, digits as dialled,
// on/off, a choice by name). It never holds the installer code or any user code: there is no name
// for them, so a file that carries one is refused.
constexpr int kFormatVersion = 1;
constexpr qint64 kMaxFileBytes = 1024 * 1024;

// What one setting takes.
struct Setting {
    enum class Kind { Flag, Number, Choice, Dial };
    QString name;
    Kind kind;
    int min = 0, max = 0; // Number
    QStringList choices;  // Choice
    QStringList families; // the panel families that have it
    // False for what the panel reports but nobody writes (a slot's sensor type is the sensor's
    // own): shown and saved, never applied.
    bool writable = true;
};

// Every setting of the sheet, in the settings menu's order. Slot n's sensor type is "zone.n",
// its action "action.n" (slots 1-32 on PN7214, which has no action page for zone 5).
const QList<Setting>& catalogue();
const Setting* settingNamed(const QString& name);
// The names a family has, in the catalogue's order.
QStringList namesOf(const QString& family);

struct Sheet {
    QString family; // "PN7214", "RL940"
    QString panelName;
    QString identity; // the panel's 16 digits
    QDateTime readAt; // UTC
    // Only settings the panel confirmed; one that did not come is left out ("not read").
    QMap<QString, QJsonValue> values;
};

// Why a file is not a sheet the app can use; `setting` names the first one at fault.
struct Fault {
    enum class Kind {
        TooLarge,
        NotASheet, // not JSON, not an object, or the members a sheet has are missing
        UnknownVersion,
        OtherFamily,
        UnknownSetting, // a name the sheet does not have, or one the family lacks
        OutOfRange,     // a value of the wrong kind or outside what the setting takes
    };
    Kind kind;
    QString setting;
    QString detail; // the file's family, its version, the value as written
};

struct Loaded {
    std::optional<Sheet> sheet;
    std::optional<Fault> fault;
};

// The file's text, member order fixed, indented for a person to read.
QByteArray toJson(const Sheet& sheet);
// Reads a file for a panel of `family`: the sheet, or the first fault. Nothing in it is trusted:
// every value is checked against the catalogue before it is kept.
Loaded fromJson(const QByteArray& bytes, const QString& family);
// Whether value is one the setting takes.
bool accepts(const Setting& setting, const QJsonValue& value);

// The sensor types that take an action (motion, window, door): a slot of another type, or an
// empty one, has no action to read or write.
bool takesAction(const QJsonValue& zoneType);

// The name offered for a sheet saved on `date`: "sheet-NAME-yyyyMMdd.json", NAME the panel's name
// in letters, digits, '_' and '-' only (each run of other characters one dash, none at either
// end, at most 40), "panel" when nothing is left: nothing from outside picks the folder or the
// kind of file.
QString fileNameFor(const QString& panelName, const QDateTime& date);

} // namespace vigil::sheet
