#pragma once

#include <QLatin1String>
#include <QStringView>

namespace vigil::textsTable {

// One key and its six texts, as constants made from texts.json at build time; the rows are
// sorted by key.
struct Row {
    QLatin1String key;
    QStringView texts[6];
};

extern const Row kRows[];
extern const qsizetype kRowCount;

} // namespace vigil::textsTable
