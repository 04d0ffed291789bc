#include "WebSocketClient.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTcpSocket>

namespace vigil {

namespace {
constexpr int kContinuation = 0x0, kText = 0x1, kBinary = 0x2, kClose = 0x8, kPing = 0x9,
              kPong = 0xA;
constexpr qint64 kReadChunk = 16 * 1024;

// Looks through every header of that name and each part of its comma-separated list, so
// "keep-alive, Upgrade" holds the token "upgrade".
bool headerHasToken(const HttpHeaders& headers, QByteArrayView name, QByteArrayView token) {
    for (const auto& [n, v] : headers) {
        if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) != 0) continue;
        for (const QByteArray& part : v.split(','))
            if (QByteArrayView(part.trimmed()).compare(token, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// Gives the first header of that name. A missing header and one with an empty value look the same
// to the caller.
QByteArray headerValue(const HttpHeaders& headers, QByteArrayView name) {
    for (const auto& [n, v] : headers)
        if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}
} // namespace

// The first error stays and makes every later feed() fail at once; a decoder that failed cannot be
// used again.
bool WsFrameDecoder::fail(const QString& why) {
    if (m_error.isEmpty()) m_error = why;
    m_buffer.clear();
    m_message.clear();
    return false;
}

// Takes bytes cut at any point. Whole frames are consumed by moving the offset on, while an
// incomplete one stays in m_buffer and is read again from its first byte at the next call. On
// failure, out may still hold the events of earlier frames.
bool WsFrameDecoder::feed(QByteArrayView data, QList<Event>& out) {
    if (!m_error.isEmpty()) return false;
    m_buffer.append(data);
    qsizetype at = 0;
    for (;;) {
        const qsizetype have = m_buffer.size() - at;
        if (have < 2) break;
        const auto* p = reinterpret_cast<const uchar*>(m_buffer.constData() + at);
        const bool fin = p[0] & 0x80;
        const int opcode = p[0] & 0x0F;
        if (p[0] & 0x70) return fail(QStringLiteral("reserved frame bits set"));
        if (p[1] & 0x80) return fail(QStringLiteral("masked frame from the server"));
        qint64 length = p[1] & 0x7F;
        qsizetype headLength = 2;
        // Lengths up to 125 stand in the second byte itself; 126 means that two more bytes hold
        // the length, high byte first, and 127 that eight do. So 126, 1, 0 announces 256 bytes.
        if (length == 126) {
            if (have < 4) break;
            length = (qint64(p[2]) << 8) | p[3];
            headLength = 4;
        } else if (length == 127) {
            if (have < 10) break;
            // With the top bit set the length would turn negative and pass the size limits below.
            if (p[2] & 0x80) return fail(QStringLiteral("frame length out of range"));
            length = 0;
            for (int i = 2; i < 10; ++i)
                length = (length << 8) | p[i];
            headLength = 10;
        }
        const bool control = opcode >= 0x8;
        if (opcode != kContinuation && opcode != kText && opcode != kBinary && opcode != kClose &&
            opcode != kPing && opcode != kPong)
            return fail(QStringLiteral("unknown frame type %1").arg(opcode));
        if (control && (!fin || length > 125)) return fail(QStringLiteral("broken control frame"));
        // Judged on the announcement, before any payload is kept.
        if (length > m_limits.maxFrameBytes)
            return fail(QStringLiteral("frame larger than %1 bytes").arg(m_limits.maxFrameBytes));
        if (!control) {
            // A message opcode of -1 means that no message is open. A continuation needs an open
            // one, and a new text or binary frame needs that there is none.
            if ((opcode == kContinuation) != (m_messageOpcode != -1))
                return fail(QStringLiteral("fragments out of order"));
            if (m_message.size() + length > m_limits.maxMessageBytes)
                return fail(
                    QStringLiteral("message larger than %1 bytes").arg(m_limits.maxMessageBytes));
            // Empty fragments add nothing to the message size, so their number has a limit of its
            // own.
            if (m_fragments >= m_limits.maxFragments)
                return fail(QStringLiteral("more than %1 fragments").arg(m_limits.maxFragments));
        }
        if (have < headLength + length) break;
        // Counted only once the frame is complete: its head is parsed again at each call until
        // then, and would otherwise count several times.
        if (!control) ++m_fragments;
        // This view points into m_buffer, which therefore must not change before the loop is over.
        const QByteArrayView payload(m_buffer.constData() + at + headLength, length);
        at += headLength + length;
        // Control frames may come between the fragments of a message, so they leave the gathered
        // message and its opcode alone.
        if (control) {
            out.append({opcode == kClose  ? Kind::Close
                        : opcode == kPing ? Kind::Ping
                                          : Kind::Pong,
                        payload.toByteArray()});
            continue;
        }
        if (opcode != kContinuation) m_messageOpcode = opcode;
        m_message.append(payload);
        if (!fin) continue;
        const bool text = m_messageOpcode == kText;
        QByteArray message = std::exchange(m_message, {});
        m_messageOpcode = -1;
        m_fragments = 0;
        if (text) {
            // Checked on the joined message, as a character may be split between two fragments.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)QString(utf8(message));
            if (utf8.hasError()) return fail(QStringLiteral("text message is not UTF-8"));
        }
        out.append({text ? Kind::Text : Kind::Binary, std::move(message)});
    }
    // What is left is the start of a frame still to be completed.
    m_buffer.remove(0, at);
    return true;
}

// Builds a single unfragmented frame with the mask bit set, as a client must. The length takes the
// shortest of the three forms: 300 bytes are announced as 0xFE, 0x01, 0x2C.
QByteArray wsClientFrame(int opcode, QByteArrayView payload, quint32 mask) {
    QByteArray out;
    out.append(char(0x80 | (opcode & 0x0F)));
    const qsizetype n = payload.size();
    if (n <= 125) {
        out.append(char(0x80 | n));
    } else if (n <= 0xFFFF) {
        out.append(char(0x80 | 126));
        out.append(char(n >> 8));
        out.append(char(n & 0xFF));
    } else {
        out.append(char(0x80 | 127));
        for (int i = 7; i >= 0; --i)
            out.append(char((quint64(n) >> (8 * i)) & 0xFF));
    }
    const char key[4] = {char(mask >> 24), char(mask >> 16), char(mask >> 8), char(mask)};
    out.append(key, 4);
    // The four key bytes are used in turn; the peer applies the same XOR to get the payload back.
    for (qsizetype i = 0; i < n; ++i)
        out.append(char(payload[i] ^ key[i % 4]));
    return out;
}

// The value a server must return for the key it was sent, by which handshakeDone() knows that the
// answer belongs to this request.
QByteArray wsAcceptFor(const QByteArray& key) {
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                    QCryptographicHash::Sha1)
        .toBase64();
}

WebSocketClient::WebSocketClient(WsFrameDecoder::Limits limits, QObject* parent)
    : QObject(parent), m_limits(limits) {}

WebSocketClient::~WebSocketClient() {
    // The socket is a child and is deleted after this destructor has run; its signals must not
    // reach the client by then.
    if (m_socket) m_socket->disconnect(this);
}

void WebSocketClient::open(const QUrl& url) {
    // The old connection ends first, with its own closed() signal, before any state is set for the
    // new one.
    if (m_socket) abort();
    m_error.clear();
    m_open = false;
    m_closing = false;
    m_forCause = false;
    const bool secure = url.scheme() == QLatin1String("wss");
    // TLS is loaded only for a secure address.
    QTcpSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    socket->setProxy(QNetworkProxy::NoProxy);
    // At most 64 KiB wait unread in the socket; beyond that, the peer is slowed down by TCP
    // itself.
    socket->setReadBufferSize(kReadChunk * 4);
    m_handshake = std::make_unique<HttpAnswerParser>(
        HttpAnswerParser::Limits{kMaxHandshakeBytes, 0, 64}, false, true);
    m_decoder = std::make_unique<WsFrameDecoder>(m_limits);
    QByteArray nonce(16, Qt::Uninitialized);
    // Four 32-bit numbers fill the 16 bytes of the nonce.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(nonce.data()), 4);
    m_key = nonce.toBase64();

    QUrl target = url;
    target.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    const QByteArray request = httpRequestBytes("GET", target,
                                                {{"Upgrade", "websocket"},
                                                 {"Connection", "Upgrade"},
                                                 {"Sec-WebSocket-Key", m_key},
                                                 {"Sec-WebSocket-Version", "13"}},
                                                {});
    // Run once the connection stands, for a secure address only after encryption does, so that the
    // request is not sent in the clear.
    auto sendHandshake = [this, socket, request] {
        if (m_socket == socket) socket->write(request);
    };
    connect(socket, &QAbstractSocket::readyRead, this, &WebSocketClient::onReadyRead);
    // An ending peer may cause both this signal and an error. The first to arrive calls finish(),
    // after which m_socket no longer matches and the other does nothing. After a close frame the
    // end is expected and carries no reason.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
        if (m_socket == socket)
            finish(m_closing ? QString() : QStringLiteral("closed by the peer"), false);
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] {
        if (m_socket == socket) finish(m_closing ? QString() : socket->errorString(), false);
    });
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure) {
        auto* tls = static_cast<QSslSocket*>(socket);
        connect(tls, &QSslSocket::encrypted, this, sendHandshake);
        tls->connectToHostEncrypted(url.host(), port);
    } else {
        connect(socket, &QAbstractSocket::connected, this, sendHandshake);
        socket->connectToHost(url.host(), port);
    }
}

// A reason given here marks the end as one for cause; without one it is a plain close.
void WebSocketClient::abort(const QString& why) {
    finish(why, !why.isEmpty());
}

void WebSocketClient::finish(const QString& why, bool forCause) {
    // Emptied first, so a second call returns at once and closed() is emitted once for each
    // socket.
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    if (!socket) return;
    m_error = why;
    m_forCause = forCause;
    // Cut off before the abort, whose signals would otherwise come back into this class.
    socket->disconnect(this);
    socket->abort();
    // This may run inside one of the socket's own signals.
    socket->deleteLater();
    m_open = false;
    m_handshake.reset();
    m_decoder.reset();
    // Comes last, with everything reset, so that a slot can open a new connection right away.
    Q_EMIT closed();
}

void WebSocketClient::onReadyRead() {
    QTcpSocket* socket = m_socket;
    char chunk[kReadChunk];
    // Slots called below may end or replace the connection; the loop then stops, as the rest of
    // the data belongs to the old one.
    while (m_socket == socket && socket->bytesAvailable() > 0) {
        const qint64 n = socket->read(chunk, sizeof chunk);
        if (n <= 0) return;
        QList<WsFrameDecoder::Event> events;
        if (m_handshake) {
            if (m_handshake->feed(QByteArrayView(chunk, n)) == HttpAnswerParser::State::Failed)
                return abort(m_handshake->error());
            if (!m_handshake->done()) continue;
            // Taken out of the member, the parser outlives a finish() called from a connected()
            // slot, and the chunks that follow go to the decoder.
            const std::unique_ptr<HttpAnswerParser> head = std::move(m_handshake);
            handshakeDone(*head);
            if (m_socket != socket) return;
            // The chunk that ends the HTTP head may already hold the first frames, so what the
            // parser did not use goes to the decoder.
            if (!m_decoder->feed(head->takeLeftover(), events)) return abort(m_decoder->error());
        } else if (!m_decoder->feed(QByteArrayView(chunk, n), events)) {
            return abort(m_decoder->error());
        }
        handle(events);
    }
}

void WebSocketClient::handshakeDone(HttpAnswerParser& parser) {
    const HttpHeaders& h = parser.headers();
    // All of these must hold: status 101, both upgrade headers, and the accept value worked out
    // from the key of this request.
    if (parser.status() != 101 || !headerHasToken(h, "upgrade", "websocket") ||
        !headerHasToken(h, "connection", "upgrade") ||
        headerValue(h, "sec-websocket-accept") != wsAcceptFor(m_key))
        return abort(QStringLiteral("not a WebSocket answer"));
    // open() offers no extension, and the decoder refuses the reserved bits that one could use.
    if (!headerValue(h, "sec-websocket-extensions").isEmpty())
        return abort(QStringLiteral("an extension that was not asked for"));
    // Set before the signal, so that its slots find the connection open.
    m_open = true;
    Q_EMIT connected();
}

void WebSocketClient::handle(const QList<WsFrameDecoder::Event>& events) {
    QTcpSocket* socket = m_socket;
    for (const auto& e : events) {
        // Looked at before each event, since the slot of the one before may have ended the
        // connection.
        if (m_socket != socket || m_closing) return;
        switch (e.kind) {
        case WsFrameDecoder::Kind::Text:
            // The decoder has already checked that this payload is valid UTF-8.
            Q_EMIT textMessageReceived(QString::fromUtf8(e.payload));
            break;
        case WsFrameDecoder::Kind::Ping:
            // The pong carries the ping's own payload, which the decoder has held to 125 bytes.
            send(kPong, e.payload);
            Q_EMIT otherFrameReceived();
            break;
        case WsFrameDecoder::Kind::Binary:
        case WsFrameDecoder::Kind::Pong:
            Q_EMIT otherFrameReceived();
            break;
        case WsFrameDecoder::Kind::Close:
            // Answer the close with the peer's code and let the peer end the connection.
            send(kClose,
                 QByteArrayView(e.payload.constData(), std::min<qsizetype>(2, e.payload.size())));
            // Set before the disconnect, so that the handlers in open() report an end without an
            // error. The send above may itself have aborted, hence the check of the socket below.
            m_closing = true;
            if (m_socket == socket) socket->disconnectFromHost();
            return;
        }
    }
}

void WebSocketClient::send(int opcode, QByteArrayView payload) {
    if (!m_socket) return;
    // A peer that does not read what it asks for (pings) is not fed without end.
    if (m_socket->bytesToWrite() > kMaxUnsentBytes)
        return abort(QStringLiteral("the peer does not read"));
    m_socket->write(wsClientFrame(opcode, payload, QRandomGenerator::global()->generate()));
    // The pong goes out in the turn that read the ping, not in a wake-up of its own (TLS sends
    // its own way).
    if (!qobject_cast<QSslSocket*>(m_socket)) m_socket->flush();
}

} // namespace vigil
