#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <utility>

namespace vigil {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Reads one HTTP/1.1 answer from the bytes a peer sends, within fixed bounds: the head (status
// line, headers, chunk lines and trailers together) and the body each have a cap that is checked
// on every byte fed, so nothing a peer sends grows memory past them. Pure: no socket, no timer.
class HttpAnswerParser {
public:
    struct Limits {
        qint64 maxHeadBytes = 64 * 1024;
        qint64 maxBodyBytes = 1024 * 1024;
        int maxHeaders = 128;
    };
    enum class State { Head, Body, Done, Failed };

    // noBody: the request was HEAD, so whatever the head declares, no body follows.
    // upgrade: a 101 answer ends the exchange after its head (the bytes after it are leftover()).
    explicit HttpAnswerParser(Limits limits, bool noBody = false, bool upgrade = false);

    State feed(QByteArrayView data);
    // The peer closed: a body delimited by the close is complete, anything else failed.
    State finish();

    State state() const { return m_state; }
    bool done() const { return m_state == State::Done; }
    bool failed() const { return m_state == State::Failed; }
    QString error() const { return m_error; }

    int status() const { return m_status; }
    // In the order received, names as the peer wrote them, values without surrounding blanks.
    const HttpHeaders& headers() const { return m_headers; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }
    const QByteArray& body() const { return m_body; }
    // What came after the head of an upgrade answer.
    QByteArray takeLeftover() { return std::exchange(m_buffer, {}); }

private:
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    bool fail(const QString& why);
    // A whole line from the buffer (without its line end), or false when more is needed.
    bool takeLine(QByteArray& line);
    bool headLine(const QByteArray& line);
    bool startBody();
    bool appendBody(QByteArrayView data);
    void step();

    Limits m_limits;
    bool m_noBody;
    bool m_upgrade;
    State m_state = State::Head;
    QString m_error;
    QByteArray m_buffer;
    qint64 m_headBytes = 0;
    bool m_statusSeen = false;
    int m_interim = 0;
    int m_status = 0;
    HttpHeaders m_headers;
    QByteArray m_body;
    Framing m_framing = Framing::None;
    qint64 m_remaining = 0;
    Chunk m_chunk = Chunk::Size;
};

// The head and body of a request as they go on the wire; Connection: close, so one exchange
// per connection. Headers whose name or value could break the head (line ends, NUL) are left out.
QByteArray httpRequestBytes(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                            const QByteArray& body);

} // namespace vigil
