#pragma once

#include "Scheduler.h"

#include <QObject>
#include <QVariant>
#include <functional>

namespace vigil {

// `_mySwitch`: the app's own on/off switch. A change takes 150 ms (a scheduler delay); while it
// runs the switch is busy and drops taps and setState. The view animates the knob and the grey
// cover towards `target` for that time.
class MySwitch : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal width READ width CONSTANT)
    Q_PROPERTY(qreal height READ height CONSTANT)
    Q_PROPERTY(qreal knobDiameter READ knobDiameter CONSTANT)
    Q_PROPERTY(int state READ state NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Where the knob is or is heading: true = on.
    Q_PROPERTY(bool target READ target NOTIFY changed)
    // The knob's centre relative to the track's centre once it gets where it is heading.
    Q_PROPERTY(qreal knobOffset READ knobOffset NOTIFY changed)
    Q_PROPERTY(int moveMs READ moveMs CONSTANT)
public:
    static constexpr int kMoveMs = 150;

    struct Options {
        qreal width = 0;
        qreal height = 0; // written by the constructor: 0.6 x width
        std::function<void(int)> onComplete;
    };

    // newSwitch: a new switch is off and idle. The height is written back into options.
    MySwitch(Scheduler& scheduler, Options& options, QObject* parent = nullptr);
    ~MySwitch() override;

    qreal width() const { return m_options.width; }
    qreal height() const { return m_options.height; }
    qreal knobDiameter() const { return 1.2 * m_options.height; }
    int state() const { return m_state; }
    bool busy() const { return m_busy; }
    bool target() const { return m_busy ? m_state == 0 : m_state == 1; }
    qreal knobOffset() const { return (target() ? 1 : -1) * m_options.width / 5; }
    int moveMs() const { return kMoveMs; }

    // A touch ended on the track.
    Q_INVOKABLE void tap();
    // Moves to on (true) or off (false) like a tap, without calling onComplete; dropped when
    // already there, while moving, or for anything but a boolean.
    Q_INVOKABLE void setState(const QVariant& on);

Q_SIGNALS:
    void changed();

private:
    void move(bool report);

    Scheduler& m_scheduler;
    Options m_options;
    int m_state = 0;
    bool m_busy = false;
    Scheduler::Id m_moving = 0;
};

} // namespace vigil
