/*
 * Walks the input one character at a time through a small state machine. The state and the digits
 * gathered so far stay in the object between calls, so a frame may be split anywhere across reads.
 * Finished bodies are returned, while broken ones only raise the dropped count.
 */
#include "FrameScanner.h"

namespace vigil::sim {

namespace {
bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
} // namespace

QList<QByteArray> FrameScanner::feed(QByteArrayView bytes) {
    QList<QByteArray> frames;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        switch (m_state) {
        case State::Idle:
            if (c == 'Y') m_state = State::SawY;
            break;
        case State::SawY:
            m_state = c == 'Y' ? State::Body : State::Idle;
            m_body.clear();
            break;
        case State::Body:
            if (isHex(c)) {
                // A body of exactly m_cap digits still passes; the next digit discards it.
                if (m_body.size() >= m_cap) {
                    // Too long for any frame: drop it and everything up to its end.
                    m_body = QByteArray();
                    ++m_dropped;
                    m_state = State::Skipping;
                } else {
                    m_body.append(c);
                }
            } else if (c == 'Z') {
                m_state = State::SawZ;
            } else if (c == 'Y') {
                // "YYY..." is a start mark after a stray Y; "YY12Y" breaks the frame off.
                if (!m_body.isEmpty()) {
                    ++m_dropped;
                    m_body.clear();
                    m_state = State::SawY;
                }
            } else {
                if (!m_body.isEmpty()) ++m_dropped;
                m_body.clear();
                m_state = State::Idle;
            }
            break;
        case State::SawZ:
            if (c == 'Z') {
                // "YY12ZZ" yields "12" and "YYZZ" an empty body. The list holds its own value, so
                // clearing m_body below does not touch it.
                frames.append(m_body);
                m_state = State::Idle;
            } else {
                // A single Z breaks the frame off: in "YY12ZY" the 12 is dropped, and the last Y
                // may open the next frame.
                ++m_dropped;
                m_state = c == 'Y' ? State::SawY : State::Idle;
            }
            m_body.clear();
            break;
        case State::Skipping:
            if (!isHex(c)) m_state = c == 'Y' ? State::SawY : State::Idle;
            break;
        }
    }
    return frames;
}

} // namespace vigil::sim
