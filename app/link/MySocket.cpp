#include "MySocket.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <optional>

namespace vigil {

MySocket::MySocket(Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {}

MySocket::~MySocket() {
    m_scheduler.cancel(kRetireTag);
}

void MySocket::connect(const QString& host, quint16 port, Callback callback) {
    if (m_connection) retire(m_connection);
    if (m_frameId) m_scheduler.cancelId(m_frameId);
    m_frameId = 0;
    m_callback = std::move(callback);
    m_connection = new LineConnection(this);
    QObject::connect(m_connection, &LineConnection::readable, this, &MySocket::wantPoll);
    m_polling = true;
    ++m_connections;
    m_connection->open(host, port);
}

void MySocket::retire(LineConnection* connection) {
    connection->disconnect(this);
    if (connection->isClosed()) {
        connection->shutdown();
        connection->deleteLater();
        return;
    }
    m_retired.push_back(connection);
    QObject::connect(connection, &LineConnection::readable, this,
                     [this, connection] { drain(connection); });
    m_scheduler.after(kRetireMs, kRetireTag, [this, connection] { dropRetired(connection); });
}

void MySocket::drain(LineConnection* connection) {
    while (auto line = connection->takeLine())
        if (m_carried.size() < 64) m_carried.push_back(*line); // bounded: a flood is dropped
    if (connection->isClosed()) dropRetired(connection);
    if (!m_carried.empty()) wantPoll();
}

void MySocket::dropRetired(LineConnection* connection) {
    const auto it = std::find(m_retired.begin(), m_retired.end(), connection);
    if (it == m_retired.end()) return;
    m_retired.erase(it);
    connection->disconnect(this);
    connection->shutdown();
    connection->deleteLater();
}

bool MySocket::hasLine() const {
    return !m_carried.empty() || (m_connection && m_connection->hasLine());
}

void MySocket::close() {
    if (m_frameId) m_scheduler.cancelId(m_frameId);
    m_frameId = 0;
    m_polling = false;
    m_callback = {};
    m_carried.clear();
    while (!m_retired.empty())
        dropRetired(m_retired.back());
    if (!m_connection) return;
    m_connection->disconnect(this);
    m_connection->shutdown();
    m_connection->deleteLater();
    m_connection = nullptr;
}

void MySocket::send(const QString& text) {
    if (m_connection) m_connection->write(text.toLatin1());
}

qint64 MySocket::frameOf(qint64 t) {
    // The first frame boundary at or after t; boundaries fall at floor(k * 1000 / 60) ms.
    constexpr qint64 fps = Scheduler::kFramesPerSecond;
    qint64 k = (std::max<qint64>(t, 0) * fps + 999) / 1000;
    while (k * 1000 / fps < t)
        ++k;
    while (k > 0 && (k - 1) * 1000 / fps >= t)
        --k;
    return k;
}

void MySocket::wantPoll() {
    if (!m_polling) return;
    if (!m_inPoll && !handedThisFrame()) {
        // Handed on here, inside the socket's signal: a frame due in this same pass of the event
        // loop would otherwise be drawn first, and the answer would wait for the next one. The
        // socket copes with being closed or replaced from its own signal; a line that arrives
        // while one is being handed on waits for the frame poll, so the callback never nests.
        const qint64 before = m_lastFrame;
        poll();
        if (m_lastFrame != before) Q_EMIT handedOnAtOnce();
        // The callback may have closed or replaced the connection, or this was the only line.
        if (!m_polling || !m_connection) return;
        if (!hasLine() && !m_connection->isClosed()) return;
    }
    if (m_frameId && m_scheduler.isPending(m_frameId)) return;
    m_frameId = m_scheduler.everyFrame(kPollTag, [this] {
        // A line handed on at once already had this frame.
        if (!handedThisFrame()) poll();
    });
}

void MySocket::poll() {
    if (!m_connection || !m_polling || m_inPoll) return;
    const QScopedValueRollback polling(m_inPoll, true);
    std::optional<QByteArray> line;
    if (!m_carried.empty()) {
        line = m_carried.front();
        m_carried.pop_front();
    } else {
        line = m_connection->takeLine();
    }
    if (line) {
        m_lastFrame = frameOf(m_scheduler.nowMs());
        if (!hasLine() && !m_connection->isClosed() && m_frameId) {
            // Nothing else waits: give the frame clock back until the next line arrives.
            m_scheduler.cancelId(m_frameId);
            m_frameId = 0;
        }
        // A copy: the callback may replace itself by opening a new connection.
        if (const Callback callback = m_callback) callback(QString::fromLatin1(*line), QString());
        return;
    }
    if (m_connection->isClosed()) {
        m_polling = false;
        if (m_frameId) m_scheduler.cancelId(m_frameId);
        m_frameId = 0;
        if (const Callback callback = m_callback)
            callback(QStringLiteral("status"), QStringLiteral("closed"));
        return;
    }
    if (m_frameId) {
        m_scheduler.cancelId(m_frameId);
        m_frameId = 0;
    }
}

} // namespace vigil
