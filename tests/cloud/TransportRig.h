#pragma once

// The HTTP transport with its deadlines on a manual clock, and what one exchange came to; the
// servers it talks to are real, on loopback.
#include "HttpTransport.h"
#include "Scheduler.h"

namespace vigil::test {

struct TransportRig {
    ManualClock clock;
    Scheduler scheduler{clock};
    HttpTransport t{scheduler};
    int deadlines() const { return scheduler.pendingCount(HttpTransport::kDeadlineTag); }
};

struct Outcome {
    bool answered = false;
    bool failed = false;
    HttpResponse response;
    QString why;
    HttpFailure::Kind kind = HttpFailure::Kind::Broken;
    bool over() const { return answered || failed; }
};

inline void run(HttpTransport& t, Outcome& out, const QByteArray& method, const QUrl& url,
                const QByteArray& body = {}) {
    t.request(
        method, url, {{"Content-Type", "application/json"}}, body,
        [&out](const HttpResponse& r) { out.answered = true, out.response = r; },
        [&out](const HttpFailure& f) { out.failed = true, out.why = f.why, out.kind = f.kind; });
}

} // namespace vigil::test
