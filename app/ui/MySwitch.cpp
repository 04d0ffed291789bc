#include "MySwitch.h"

#include <QPointer>

namespace vigil {

MySwitch::MySwitch(Scheduler& scheduler, Options& options, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {
    options.height = 0.6 * options.width;
    m_options = options;
}

MySwitch::~MySwitch() {
    if (m_moving) m_scheduler.cancelId(m_moving);
}

void MySwitch::tap() {
    if (m_busy) return;
    move(true);
}

void MySwitch::setState(const QVariant& on) {
    if (m_busy || on.typeId() != QMetaType::Bool) return;
    if ((on.toBool() ? 1 : 0) == m_state) return;
    move(false);
}

void MySwitch::move(bool report) {
    m_busy = true;
    Q_EMIT changed();
    m_moving = m_scheduler.after(kMoveMs, QStringLiteral("mySwitch"), [this, report] {
        m_moving = 0;
        m_state = m_state == 1 ? 0 : 1;
        // The callback runs while the switch still counts as moving: a tap it causes is dropped.
        // It may also close the screen that owns this switch.
        if (report && m_options.onComplete) {
            const QPointer<MySwitch> self(this);
            m_options.onComplete(m_state);
            if (!self) return;
        }
        m_busy = false;
        Q_EMIT changed();
    });
}

} // namespace vigil
