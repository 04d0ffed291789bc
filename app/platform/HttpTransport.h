#pragma once

#include "HttpWire.h"
#include "Scheduler.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace vigil {

// One HTTP answer as it came: the status is handed on, never judged here.
struct HttpResponse {
    int status = 0;
    // In the order received, names as the peer wrote them. A header sent several times
    // (Set-Cookie) is one entry per sending; Qt keeps only the last spelling of its name.
    HttpHeaders headers;
    QByteArray body;

    // Every value of the header called name (any letter case), in the order received.
    QList<QByteArray> values(QByteArrayView name) const;
    bool has(QByteArrayView name) const;
};

// Why an exchange brought no whole HTTP answer.
struct HttpFailure {
    enum class Kind {
        Refused,  // the request never left: refused, unknown host, TLS refused, not an HTTP address
        Broken,   // it left, but no whole answer came: reset, closed early, too large, not HTTP
        TimedOut, // the exchange's deadline came first
    };
    Kind kind = Kind::Broken;
    QString why; // the transport's words, for a log
};

// The HTTP client of the app. Nothing happens behind the caller's back: redirects are handed back
// as answers, no cookie is stored or replayed, and every exchange is bounded in time and size.
// An exchange that gets no complete HTTP answer (refused, reset, timed out, too large) fails.
// Each exchange has a connection of its own (TLS only for https), so a stuck server holds up
// nothing but its own exchange, and its deadline ends it whatever the peer sends. Deadlines are
// kept by the app's scheduler, so they follow the app's clock like every other delay.
class HttpTransport : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;
    static constexpr qint64 kMaxHeadBytes = 64 * 1024;
    static constexpr int kDefaultTimeoutMs = 30000;
    // Every exchange's deadline carries this tag; each is cancelled by its own id.
    static inline const QString kDeadlineTag = QStringLiteral("httpDeadline");
    using Done = std::function<void(HttpResponse)>;
    using Failed = std::function<void(const HttpFailure& failure)>;

    // The scheduler must outlive the transport.
    explicit HttpTransport(Scheduler& scheduler, QObject* parent = nullptr);
    // Pending exchanges are abandoned: none of their callbacks runs.
    ~HttpTransport() override;

    // Exactly one of done and failed runs later, on this object's thread (failed may be empty).
    void request(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                 const QByteArray& body, Done done, Failed failed = {});

    // Stores the answer body of a 2xx answer in destPath: written to a temporary name beside it
    // and renamed when complete, so destPath is never half written. Fails (and leaves no file)
    // on any other status, an empty or over-long body, or a write error. Sends no cookie.
    void downloadFile(const QByteArray& method, const QUrl& url, const QString& destPath,
                      qint64 maxBytes, std::function<void(bool ok)> done);

    // The whole exchange must finish within this time of the scheduler's clock, counted from its
    // start however slowly the peer trickles. Exchanges already started keep their deadline.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    // Exchanges started and not yet finished.
    int pendingCount() const { return int(m_active.size()); }
    // Exchanges that move on without the peer: still connecting, or with request bytes not yet
    // handed to the system. The others wait for the peer's answer.
    int workingCount() const;

private:
    struct Exchange;
    void start(std::unique_ptr<Exchange> owned, const QByteArray& method, const QUrl& url,
               const HttpHeaders& headers, const QByteArray& body);
    void readFrom(quint64 id);
    void closed(quint64 id);
    // Ends the exchange: its socket goes, then exactly one of its callbacks runs. An empty
    // failure is an answer.
    void end(quint64 id, const QString& failure, bool timedOut = false);

    Scheduler& m_scheduler;
    int m_timeoutMs = kDefaultTimeoutMs;
    quint64 m_nextId = 1;
    QHash<quint64, std::shared_ptr<Exchange>> m_active;
};

} // namespace vigil
