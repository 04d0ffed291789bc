#pragma once

#include "SheetFile.h"

#include <functional>

namespace vigil::sheet {

// The panel's confirmed answers, by snapshot member: nothing for a group it has not reported.
using Confirmed = std::function<std::optional<QString>(const QString& member)>;

// What the account service confirmed of the push repeat; unset when it did not answer.
struct PushSettings {
    std::optional<bool> repeat;
    std::optional<int> count, interval;
};

// The sheet of what the panel confirmed: each answer decoded into its settings by stable name.
// A group the panel did not report, or an answer cut short, leaves its settings out, so that
// the sheet says "not read" rather than a default.
// A slot's action is in it only when the slot holds a sensor whose type takes one.
Sheet read(const QString& family, const QString& panelName, const QString& identity,
           const QDateTime& readAt, const Confirmed& confirmed, const PushSettings& push = {});

// The settings one answer (a whole message text, kept as snapshot `member`) reports: what the
// panel says it holds after a write. Every slot's action the answer carries, whatever the type.
QMap<QString, QJsonValue> decodeAnswer(const QString& family, const QString& member,
                                       const QString& message);

} // namespace vigil::sheet
