#pragma once

#include "HttpWire.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QTcpSocket;

namespace vigil {

// Server-to-client WebSocket frames (RFC 6455) read within fixed bounds: a frame's announced length
// is judged before any of its payload is kept, a message may not outgrow its cap however it is
// fragmented, and any break of the protocol ends the stream. Pure: no socket.
class WsFrameDecoder {
public:
    struct Limits {
        qint64 maxFrameBytes = 16 * 1024;
        qint64 maxMessageBytes = 16 * 1024;
        int maxFragments = 64;
    };
    enum class Kind { Text, Binary, Ping, Pong, Close };
    struct Event {
        Kind kind;
        QByteArray payload; // text messages are valid UTF-8
    };

    explicit WsFrameDecoder(Limits limits) : m_limits(limits) {}
    // Appends the complete messages and control frames in data to out; false once the stream
    // broke the protocol or a bound (error() says which), and from then on.
    bool feed(QByteArrayView data, QList<Event>& out);
    QString error() const { return m_error; }

private:
    bool fail(const QString& why);

    Limits m_limits;
    QString m_error;
    QByteArray m_buffer;
    QByteArray m_message;
    int m_messageOpcode = -1; // of the fragmented message under way
    int m_fragments = 0;
};

// One client frame: FIN set, payload masked with mask as the protocol requires of clients.
QByteArray wsClientFrame(int opcode, QByteArrayView payload, quint32 mask);
// The Sec-WebSocket-Accept a server must answer to key.
QByteArray wsAcceptFor(const QByteArray& key);

// A WebSocket client that only listens: text messages come out, pings are answered, everything
// it keeps is bounded (the handshake head, every frame and message, what waits to be written).
// Plain TCP for ws://, TLS (loaded then) only for wss://. Emits closed() once per opening that
// ended, whoever ended it; error() tells why when this side did.
class WebSocketClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxHandshakeBytes = 8 * 1024;
    static constexpr qint64 kMaxUnsentBytes = 64 * 1024;

    explicit WebSocketClient(WsFrameDecoder::Limits limits, QObject* parent = nullptr);
    ~WebSocketClient() override;

    void open(const QUrl& url);
    // Drops the connection at once; closed() follows when an opening was under way. A reason
    // marks the closing as this side's verdict on the peer (see closedForCause).
    void abort(const QString& why = {});
    bool isOpen() const { return m_open; }
    bool isActive() const { return m_socket != nullptr; }
    QString error() const { return m_error; }
    // The last opening ended because the peer broke the protocol or a bound, not by a plain loss.
    bool closedForCause() const { return m_forCause; }

Q_SIGNALS:
    void connected();
    void textMessageReceived(const QString& message);
    // Any other frame: binary messages (ignored), pings and pongs.
    void otherFrameReceived();
    void closed();

private:
    void finish(const QString& why, bool forCause);
    void onReadyRead();
    void handshakeDone(HttpAnswerParser& parser);
    void handle(const QList<WsFrameDecoder::Event>& events);
    void send(int opcode, QByteArrayView payload);

    WsFrameDecoder::Limits m_limits;
    QTcpSocket* m_socket = nullptr;
    std::unique_ptr<HttpAnswerParser> m_handshake;
    std::unique_ptr<WsFrameDecoder> m_decoder;
    QByteArray m_key;
    bool m_open = false;
    bool m_closing = false;
    bool m_forCause = false;
    QString m_error;
};

} // namespace vigil
