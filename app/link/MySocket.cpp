#include "MySocket.h"

#include <algorithm>

namespace vigil {

MySocket::MySocket(Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_scheduler(scheduler) {}

void MySocket::connect(const QString& host, quint16 port, Callback callback) {
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->shutdown();
        m_connection->deleteLater();
    }
    if (m_frameId) m_scheduler.cancelId(m_frameId);
    m_frameId = 0;
    m_callback = std::move(callback);
    m_connection = new LineConnection(this);
    QObject::connect(m_connection, &LineConnection::readable, this, &MySocket::wantPoll);
    m_polling = true;
    ++m_connections;
    m_connection->open(host, port);
}

void MySocket::close() {
    if (m_frameId) m_scheduler.cancelId(m_frameId);
    m_frameId = 0;
    m_polling = false;
    m_callback = {};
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
    if (!m_soon && !handedThisFrame()) {
        // Queued rather than called: the socket is inside its own signal here, and the callback
        // may replace the connection.
        m_soon = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_soon = false;
                if (!handedThisFrame()) poll();
            },
            Qt::QueuedConnection);
    }
    if (m_frameId && m_scheduler.isPending(m_frameId)) return;
    m_frameId = m_scheduler.everyFrame(kPollTag, [this] {
        // A line handed on at once already had this frame.
        if (!handedThisFrame()) poll();
    });
}

void MySocket::poll() {
    if (!m_connection || !m_polling) return;
    if (auto line = m_connection->takeLine()) {
        m_lastFrame = frameOf(m_scheduler.nowMs());
        if (!m_connection->hasLine() && !m_connection->isClosed() && m_frameId) {
            // Nothing else waits: give the frame clock back until the next line arrives.
            m_scheduler.cancelId(m_frameId);
            m_frameId = 0;
        }
        if (m_callback) m_callback(QString::fromLatin1(*line), QString());
        return;
    }
    if (m_connection->isClosed()) {
        m_polling = false;
        if (m_frameId) m_scheduler.cancelId(m_frameId);
        m_frameId = 0;
        if (m_callback) m_callback(QStringLiteral("status"), QStringLiteral("closed"));
        return;
    }
    if (m_frameId) {
        m_scheduler.cancelId(m_frameId);
        m_frameId = 0;
    }
}

} // namespace vigil
