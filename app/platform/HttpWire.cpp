/*
 * Turns the bytes of an HTTP/1.x answer into status, headers and body, and builds the bytes of a
 * request. feed() appends to one buffer and step() consumes it as far as it goes: takeLine() cuts
 * lines for headLine(), the blank line makes startBody() choose the framing, and appendBody()
 * collects the content. Parsing stops where the buffer runs out and resumes from the stored state,
 * so the bytes may arrive split anywhere. The caller reports the close through finish(), which
 * alone can complete a body that runs until the close. A failure is final.
 */
#include "HttpWire.h"

namespace vigil {

namespace {
// Counts the line end too, and applies to chunk size lines and the line end after chunk data;
// trailers use the head budget.
constexpr qint64 kMaxChunkLine = 1024;
constexpr int kMaxInterimAnswers = 8;

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The view ends before the literal's terminating NUL, so a NUL byte is not a token character.
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (char c : text)
        if (!isTokenChar(c)) return false;
    return true;
}

bool fitsInHead(QByteArrayView text) {
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// Digits only, no sign, no overflow.
bool parseLength(QByteArrayView text, qint64& out) {
    // Eighteen digits stay below 10^18, which fits a qint64, so the loop needs no overflow check.
    if (text.isEmpty() || text.size() > 18) return false;
    qint64 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}
} // namespace

HttpAnswerParser::HttpAnswerParser(Limits limits, bool noBody, bool upgrade)
    : m_limits(limits), m_noBody(noBody), m_upgrade(upgrade) {}

// Returns false so that callers can write "return fail(...)"; step() then stops because the state
// is neither Head nor Body.
bool HttpAnswerParser::fail(const QString& why) {
    m_state = State::Failed;
    m_error = why;
    m_buffer.clear();
    m_body.clear();
    return false;
}

// False means either "wait for more bytes" or "failed"; callers return in both cases and the state
// tells them apart.
bool HttpAnswerParser::takeLine(QByteArray& line) {
    const bool head = m_state == State::Head || m_chunk == Chunk::Trailer;
    const qint64 budget = head ? m_limits.maxHeadBytes - m_headBytes : kMaxChunkLine;
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0) {
        // Without this check a peer that never sends a line feed could grow the buffer without
        // end.
        if (m_buffer.size() > budget)
            fail(head
                     ? QStringLiteral("answer head larger than %1 bytes").arg(m_limits.maxHeadBytes)
                     : QStringLiteral("chunk line too long"));
        return false;
    }
    if (end + 1 > budget) {
        fail(head ? QStringLiteral("answer head larger than %1 bytes").arg(m_limits.maxHeadBytes)
                  : QStringLiteral("chunk line too long"));
        return false;
    }
    if (head) m_headBytes += end + 1;
    // A bare line feed ends a line as well as CR LF does; only one carriage return is removed.
    line = m_buffer.left(end > 0 && m_buffer.at(end - 1) == '\r' ? end - 1 : end);
    m_buffer.remove(0, end + 1);
    return true;
}

bool HttpAnswerParser::headLine(const QByteArray& line) {
    if (!m_statusSeen) {
        // "HTTP/1.x SSS reason"
        if (line.size() < 12 || !line.startsWith("HTTP/1.") || line.at(8) != ' ')
            return fail(QStringLiteral("not an HTTP answer"));
        int status = 0;
        for (int i = 9; i < 12; ++i) {
            const char c = line.at(i);
            if (c < '0' || c > '9') return fail(QStringLiteral("not an HTTP answer"));
            status = status * 10 + (c - '0');
        }
        // Refuses a fourth digit, as in "HTTP/1.1 2000", while a status with no reason text
        // passes.
        if (status < 100 || (line.size() > 12 && line.at(12) != ' '))
            return fail(QStringLiteral("not an HTTP answer"));
        m_status = status;
        m_statusSeen = true;
        return true;
    }
    if (line.isEmpty()) return startBody();
    if (line.front() == ' ' || line.front() == '\t')
        return fail(QStringLiteral("folded header line"));
    const qsizetype colon = line.indexOf(':');
    // The token check also refuses a blank between name and colon, as in "Host : x".
    if (colon <= 0 || !isToken(QByteArrayView(line.constData(), colon)))
        return fail(QStringLiteral("broken header line"));
    if (m_headers.size() >= m_limits.maxHeaders)
        return fail(QStringLiteral("more than %1 headers").arg(m_limits.maxHeaders));
    m_headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    return true;
}

bool HttpAnswerParser::startBody() {
    if (m_status >= 100 && m_status <= 199) {
        if (m_status == 101 && m_upgrade) {
            m_state = State::Done;
            return true;
        }
        if (m_status == 101) return fail(QStringLiteral("unexpected protocol switch"));
        // An interim answer (100 Continue): the real one follows, within the same head budget.
        if (++m_interim > kMaxInterimAnswers)
            return fail(QStringLiteral("too many interim answers"));
        // The state stays Head, so the next line is read as a new status line. m_headBytes is
        // deliberately not reset, which keeps all interim heads within one budget.
        m_statusSeen = false;
        m_status = 0;
        m_headers.clear();
        return true;
    }
    if (m_upgrade) return fail(QStringLiteral("the server did not switch protocols"));

    bool chunked = false, hasTransferCoding = false, hasLength = false;
    qint64 length = -1;
    for (const auto& [name, value] : m_headers) {
        if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            hasTransferCoding = true;
            const QList<QByteArray> codings = value.split(',');
            // Only the last coding counts: "gzip, chunked" is read as chunks, "chunked, gzip" runs
            // until the close. With several such headers the last one decides.
            chunked = codings.last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0;
        } else if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            qint64 v = 0;
            // Repeated headers are accepted if they give the same number. This runs before the
            // framing is chosen, so a broken length fails even an answer without a body.
            if (!parseLength(value, v) || (hasLength && v != length))
                return fail(QStringLiteral("broken Content-Length"));
            hasLength = true;
            length = v;
        }
    }
    m_state = State::Body;
    if (m_noBody || m_status == 204 || m_status == 304) {
        m_framing = Framing::None;
        m_state = State::Done;
    } else if (hasTransferCoding) {
        m_framing = chunked ? Framing::Chunked : Framing::UntilClose;
        m_chunk = Chunk::Size;
    } else if (hasLength) {
        // Refuses on the declared size, before any of the body is buffered.
        if (length > m_limits.maxBodyBytes)
            return fail(QStringLiteral("answer larger than %1 bytes").arg(m_limits.maxBodyBytes));
        m_framing = Framing::Length;
        m_remaining = length;
        // step() completes a length body only after consuming bytes, so an empty one must be
        // finished here.
        if (length == 0) m_state = State::Done;
    } else {
        m_framing = Framing::UntilClose;
    }
    return true;
}

bool HttpAnswerParser::appendBody(QByteArrayView data) {
    if (m_body.size() + data.size() > m_limits.maxBodyBytes)
        return fail(QStringLiteral("answer larger than %1 bytes").arg(m_limits.maxBodyBytes));
    m_body.append(data);
    return true;
}

// Each pass consumes input or changes state, and returns when the buffer holds too little. A
// failure inside a pass either returns or ends the loop through its condition.
void HttpAnswerParser::step() {
    QByteArray line;
    while (m_state == State::Head || m_state == State::Body) {
        if (m_state == State::Head) {
            if (!takeLine(line) || !headLine(line)) return;
            continue;
        }
        switch (m_framing) {
        case Framing::None:
            m_state = State::Done;
            return;
        case Framing::UntilClose:
            if (m_buffer.isEmpty() || !appendBody(m_buffer)) return;
            m_buffer.clear();
            return;
        case Framing::Length: {
            if (m_buffer.isEmpty()) return;
            // With 10 bytes remaining and 4 buffered, 4 are taken and 6 stay due. Bytes beyond the
            // declared length are left in the buffer.
            const qint64 n = std::min<qint64>(m_remaining, m_buffer.size());
            if (!appendBody(QByteArrayView(m_buffer.constData(), n))) return;
            m_buffer.remove(0, n);
            m_remaining -= n;
            if (m_remaining == 0) m_state = State::Done;
            continue;
        }
        case Framing::Chunked:
            switch (m_chunk) {
            case Chunk::Size: {
                if (!takeLine(line)) return;
                const qsizetype semi = line.indexOf(';');
                const QByteArray digits = (semi < 0 ? line : line.left(semi)).trimmed();
                // Fifteen hex digits are at most 2^60 - 1, so neither the conversion nor the sum
                // with the body size below can overflow. "1a;x=y" gives "1a", a chunk of 26 bytes.
                bool ok = !digits.isEmpty() && digits.size() <= 15;
                for (char c : digits)
                    ok = ok && QByteArrayView("0123456789abcdefABCDEF").contains(c);
                if (!ok) return void(fail(QStringLiteral("broken chunk size")));
                const qint64 size = digits.toLongLong(nullptr, 16);
                if (m_body.size() + size > m_limits.maxBodyBytes)
                    return void(fail(
                        QStringLiteral("answer larger than %1 bytes").arg(m_limits.maxBodyBytes)));
                m_remaining = size;
                // Data is entered only with a size above zero, so it always has bytes to wait for.
                m_chunk = size == 0 ? Chunk::Trailer : Chunk::Data;
                continue;
            }
            case Chunk::Data: {
                if (m_buffer.isEmpty()) return;
                const qint64 n = std::min<qint64>(m_remaining, m_buffer.size());
                if (!appendBody(QByteArrayView(m_buffer.constData(), n))) return;
                m_buffer.remove(0, n);
                m_remaining -= n;
                if (m_remaining == 0) m_chunk = Chunk::DataEnd;
                continue;
            }
            case Chunk::DataEnd:
                if (!takeLine(line)) return;
                // The data must be followed directly by a line end; anything else means the
                // declared size and the data disagree.
                if (!line.isEmpty()) return void(fail(QStringLiteral("broken chunk end")));
                m_chunk = Chunk::Size;
                continue;
            case Chunk::Trailer:
                if (!takeLine(line)) return;
                // Trailer lines are read and dropped, never added to the headers; the blank line
                // completes the answer.
                if (line.isEmpty()) m_state = State::Done;
                continue;
            }
        }
    }
}

HttpAnswerParser::State HttpAnswerParser::feed(QByteArrayView data) {
    if (m_state == State::Failed) return m_state;
    if (m_state == State::Done) {
        // Only an upgrade keeps what follows the head (the new protocol's first bytes).
        if (m_upgrade) m_buffer.append(data);
        return m_state;
    }
    m_buffer.append(data);
    step();
    return m_state;
}

HttpAnswerParser::State HttpAnswerParser::finish() {
    if (m_state == State::Body && m_framing == Framing::UntilClose) {
        // Length and chunked bodies know their own end, so a close while they are still open falls
        // to the failure below.
        m_state = State::Done;
    } else if (m_state == State::Head || m_state == State::Body) {
        // The byte count covers a close after an interim answer, when m_statusSeen has been reset.
        fail(m_statusSeen || m_headBytes > 0
                 ? QStringLiteral("the connection closed before the answer was complete")
                 : QStringLiteral("the connection closed without an answer"));
    }
    return m_state;
}

QByteArray httpRequestBytes(const QByteArray& method, const QUrl& url, const HttpHeaders& headers,
                            const QByteArray& body) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    // A target starting "//" reads as an authority to many servers; one slash is what they
    // have always been sent.
    while (target.startsWith("//"))
        target.remove(0, 1);
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // The URL gives an IPv6 host without brackets; they keep its colons apart from the port's.
    if (host.contains(':')) host = '[' + host + ']';
    const bool secure =
        url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("wss");
    const int port = url.port();
    // A port is named only if it is not the scheme's default: https on 8443 adds ":8443", on 443
    // nothing.
    if (port != -1 && port != (secure ? 443 : 80)) host += ':' + QByteArray::number(port);

    QByteArray out;
    out.reserve(256 + body.size());
    out += method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    bool hasConnection = false;
    for (const auto& [name, value] : headers) {
        if (!isToken(name) || !fitsInHead(value)) continue;
        // Both are written by this function itself; a caller's copy would duplicate or contradict
        // them.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0 ||
            name.compare("host", Qt::CaseInsensitive) == 0)
            continue;
        // Set only for a header that is really sent, so a skipped Connection header still gets the
        // default below.
        hasConnection = hasConnection || name.compare("connection", Qt::CaseInsensitive) == 0;
        out += name + ": " + value + "\r\n";
    }
    if (!hasConnection) out += "Connection: close\r\n";
    // These methods send "Content-Length: 0" even with an empty body, so the server need not guess
    // whether one follows. The comparison is case-sensitive.
    if (!body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

} // namespace vigil
