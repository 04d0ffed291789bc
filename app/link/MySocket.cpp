#include "MySocket.h"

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

void MySocket::wantPoll() {
    if (!m_polling || (m_frameId && m_scheduler.isPending(m_frameId))) return;
    m_frameId = m_scheduler.everyFrame(kPollTag, [this] { poll(); });
}

void MySocket::poll() {
    if (!m_connection || !m_polling) return;
    if (auto line = m_connection->takeLine()) {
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
