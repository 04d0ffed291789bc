#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vigil::sheet {

// One question of the sheet's read pass: sent while `page` is the page the panel's answers are
// routed by (so that the dispatcher keeps the answer as that screen's snapshot), and over once one
// of `answers` has come from the panel. The questions are the settings screens' own reads.
struct ReadStep {
    QString page;
    QString question;
    QStringList answers;
    QString member;   // the snapshot member the answer is kept as
    QString settings; // the sheet's settings that come with it, by their group name
};

// The read pass for a panel family, in the settings menu's order; empty for a family with no
// settings. Its length is the N of "n of N".
QList<ReadStep> readPlan(const QString& family);

} // namespace vigil::sheet
