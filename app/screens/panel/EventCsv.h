#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vigil::events {

// What a note tells of, judged by its text as the service words it in any of the app's
// languages: an alarm (fire, gas, panic, intrusion, or the "#" the service puts before alarms),
// arming or disarming, or anything else.
enum class Kind { Alarm, Arming, Other };
Kind kindOf(const QString& eventText);

// One CSV field: always quoted, quotes doubled, and a text that a spreadsheet would run as a
// formula (beginning with = + - @, a tab or a carriage return) made plain by a leading
// apostrophe.
QString csvField(const QString& text);

// The notes as CSV, one row each: date, time, text; a header row first. UTF-8 with a byte order
// mark (so spreadsheets read the Chinese texts right), rows ended by CR LF.
QByteArray csv(const QStringList& messages);

} // namespace vigil::events
