#pragma once

#include "LineConnection.h"
#include "Scheduler.h"

#include <QObject>
#include <deque>
#include <functional>
#include <vector>

namespace vigil {

// The transport `mySocket` (reached as `Soc`): one TCP connection to the relay, handing at most one
// complete line per displayed frame to its callback. The first line after a quiet frame is handed
// on at once, as it arrives, so that an answer is not drawn a frame late; the lines after it wait
// for a frame each. The callback never runs inside itself. The frame poll is only registered
// while lines (or the closed notice) wait, so an idle link costs no wake-ups.
class MySocket : public QObject {
    Q_OBJECT
public:
    // Called with (line, "") for a received line, or with ("status", "closed").
    using Callback = std::function<void(const QString& first, const QString& second)>;
    static inline const QString kPollTag = QStringLiteral("mySocket_poll");
    static inline const QString kRetireTag = QStringLiteral("mySocket_retire");
    // How long a replaced connection is still read: an answer already on its way arrives there.
    static constexpr int kRetireMs = 10000;

    explicit MySocket(Scheduler& scheduler, QObject* parent = nullptr);
    ~MySocket() override;

    // Replaces the current connection and its callback; starts polling. The replaced connection
    // is read for kRetireMs more, its lines handed on before the new one's; its end says nothing.
    void connect(const QString& host, quint16 port, Callback callback);
    // Writes the text unchanged with no line end; a dead connection loses it silently.
    void send(const QString& text);
    // Ends the connection without a closed notice; the next connect opens a new one.
    void close();
    bool isOpen() const { return m_connection != nullptr; }

    bool isPolling() const { return m_polling; }
    int connectionCount() const { return m_connections; }
    // One poll step, as the frame clock runs it; public for benchmarks.
    void poll();

Q_SIGNALS:
    // A line was handed on at once (the first after a quiet frame) and its callback returned:
    // what it changed may be drawn now.
    void handedOnAtOnce();

private:
    void wantPoll();
    void retire(LineConnection* connection);
    void drain(LineConnection* connection);
    void dropRetired(LineConnection* connection);
    bool hasLine() const;
    // The displayed frame that time t falls in: frames end on the frame clock's grid.
    static qint64 frameOf(qint64 t);
    bool handedThisFrame() const { return m_lastFrame == frameOf(m_scheduler.nowMs()); }

    Scheduler& m_scheduler;
    LineConnection* m_connection = nullptr;
    Callback m_callback;
    std::vector<LineConnection*> m_retired;
    std::deque<QByteArray> m_carried; // lines read from a retired connection, not handed on yet
    bool m_polling = false;
    Scheduler::Id m_frameId = 0;
    int m_connections = 0;
    qint64 m_lastFrame = -1; // the frame in which the last line was handed on
    bool m_inPoll = false;   // a poll step (and perhaps the callback) is running
};

} // namespace vigil
