#pragma once

// The QML animations of the tests' windows on the tests' time: they move with the app's manual
// clock and with UiRig::settle, never with the wall clock, so a picture taken "after 300 ms" shows
// exactly that state and taking it costs no waiting.
#include <QAnimationDriver>
#include <QCoreApplication>
#include <algorithm>

namespace vigil::test {

class ManualAnimationDriver final : public QAnimationDriver {
public:
    // The one driver of the test program's thread, installed on first use.
    static ManualAnimationDriver& instance() {
        static ManualAnimationDriver* driver = [] {
            auto* d = new ManualAnimationDriver;
            d->install();
            return d;
        }();
        return *driver;
    }

    // Qt's animation timer counts from the moment the driver starts.
    qint64 elapsed() const override { return m_ms - m_startMs; }
    // Frames come only from forward().
    void advance() override {}

    // Moves animation time on in frame-sized steps; withEvents lets animations that were asked
    // for on the way start (Qt starts them from a queued call).
    void forward(qint64 ms, bool withEvents = false) {
        while (ms > 0) {
            if (withEvents) QCoreApplication::processEvents();
            const qint64 step = std::min<qint64>(ms, 16);
            m_ms += step;
            ms -= step;
            if (isRunning()) advanceAnimation();
        }
        if (withEvents) QCoreApplication::processEvents();
    }

protected:
    void start() override {
        m_startMs = m_ms;
        QAnimationDriver::start();
    }

private:
    qint64 m_ms = 0;
    qint64 m_startMs = 0;
};

} // namespace vigil::test
