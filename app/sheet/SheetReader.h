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
Sheet read(const QString& family, const QString& panelName, const QString& identity,
           const QDateTime& readAt, const Confirmed& confirmed, const PushSettings& push = {});

} // namespace vigil::sheet
