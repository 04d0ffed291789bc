#include "LineConnection.h"

#include "Logging.h"

namespace vigil {

LineConnection::LineConnection(QObject* parent) : QObject(parent) {}

LineConnection::~LineConnection() {
    shutdown();
}

void LineConnection::open(const QString& host, quint16 port) {
    shutdown();
    m_peerClosed = false;
    m_socket = new QTcpSocket(this);
    // Qt's own buffer is bounded too; reading resumes as soon as we take bytes out of it.
    m_socket->setReadBufferSize(kMaxLine);
    connect(m_socket, &QTcpSocket::readyRead, this, &LineConnection::readAvailable);
    auto closed = [this] {
        qCDebug(lcLink) << "closed:" << (m_socket ? m_socket->errorString() : QString());
        readAvailable();
        m_peerClosed = true;
        Q_EMIT readable();
    };
    connect(m_socket, &QTcpSocket::disconnected, this, closed);
    // Frames are small and each one is waited for: a frame written right behind another must not
    // wait for the peer's acknowledgement of the first.
    connect(m_socket, &QTcpSocket::connected, m_socket, [socket = m_socket] {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        qCDebug(lcLink) << "connected to" << socket->peerName() << socket->peerPort();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, closed);
    qCDebug(lcLink) << "opening" << host << port;
    m_socket->connectToHost(host, port);
}

void LineConnection::shutdown() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_partial.clear();
    m_discarding = false;
    m_lines.clear();
    m_pendingBytes = 0;
}

void LineConnection::write(const QByteArray& bytes) {
    // A dead or unfinished connection loses the frame, as the link expects.
    if (!m_socket || m_socket->state() == QAbstractSocket::UnconnectedState) return;
    m_socket->write(bytes);
    // Out now rather than at the next pass of the event loop, which may first draw a frame.
    if (m_socket->state() == QAbstractSocket::ConnectedState) m_socket->flush();
}

void LineConnection::readAvailable() {
    if (!m_socket) return;
    bool any = false;
    char chunk[4096];
    while (m_pendingBytes < kMaxPending) {
        const qint64 n = m_socket->read(chunk, sizeof chunk);
        if (n <= 0) break;
        for (qint64 i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                finishLine();
                any = true;
            } else if (c == '\r' || m_discarding) {
                continue;
            } else if (m_partial.size() >= kMaxLine) {
                m_discarding = true;
                m_partial.clear();
                ++m_dropped;
            } else {
                m_partial.append(c);
            }
        }
    }
    if (any) Q_EMIT readable();
}

void LineConnection::finishLine() {
    if (!m_discarding && !m_partial.isEmpty()) {
        m_pendingBytes += m_partial.size();
        m_lines.push_back(std::move(m_partial));
    }
    m_partial = QByteArray();
    m_discarding = false;
}

std::optional<QByteArray> LineConnection::takeLine() {
    if (m_lines.empty()) {
        readAvailable();
        if (m_lines.empty()) return std::nullopt;
    }
    QByteArray line = std::move(m_lines.front());
    m_lines.pop_front();
    m_pendingBytes -= line.size();
    if (m_socket && m_socket->bytesAvailable() > 0 && m_pendingBytes < kMaxPending) readAvailable();
    return line;
}

bool LineConnection::isClosed() const {
    return m_peerClosed && m_lines.empty();
}

} // namespace vigil
