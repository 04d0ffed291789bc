#pragma once

#include "Scheduler.h"

#include <QObject>

namespace vigil {

// The busy indicator: a backdrop that takes every touch and a spinner turning once a second.
// `_spin_spin_spin(n)` shows it for at most n turns; `endless_spin` runs at the end of each turn
// and, with "gg", whenever a panel message is dispatched. While `mainMenuWaiting` is 1 it cannot
// close.
class BusyIndicator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(int turn READ turn NOTIFY turnStarted)
public:
    static constexpr int kTurnMs = 1000;
    static inline const QString kTag = QStringLiteral("transTag");

    BusyIndicator(Scheduler& scheduler, const int& mainMenuWaiting);

    void _spin_spin_spin(int n = 1);
    void endless_spin(const QString& e = QString());
    // A screen hides it itself.
    void hide();

    bool isVisible() const { return m_visible; }
    int counter() const { return m_counter; }
    int turn() const { return m_turn; }

Q_SIGNALS:
    void changed();
    void turnStarted();

private:
    void startTurn();

    Scheduler& m_scheduler;
    const int& m_mainMenuWaiting;
    bool m_visible = false;
    int m_counter = 0;
    int m_turn = 0;
    Scheduler::Id m_turnId = 0;
};

} // namespace vigil
