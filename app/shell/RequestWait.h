#pragma once

#include "Scheduler.h"

#include <functional>

namespace vigil {

class Screen;

// A screen's wait for one request to the service or the panel, while its button takes no touch
// and says so. The answer ends it; a request that never hears back (a failing network answers
// nothing at all) ends it after kBoundMs, so that the button comes back. A member of its screen.
class RequestWait {
public:
    static constexpr int kBoundMs = 10000;

    // changed runs whenever the wait starts or ends (the screen's NOTIFY signal).
    RequestWait(Screen& screen, std::function<void()> changed);
    RequestWait(const RequestWait&) = delete;
    RequestWait& operator=(const RequestWait&) = delete;

    bool isOn() const { return m_on; }
    // on starts the wait again, with a bound of its own; off ends it.
    void set(bool on);

private:
    Screen& m_screen;
    std::function<void()> m_changed;
    Scheduler::Id m_bound = 0;
    bool m_on = false;
};

} // namespace vigil
