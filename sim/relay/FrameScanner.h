#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace vigil::sim {

// Picks frames out of what a client sends: "YY", hex digits, "ZZ", with or without line ends,
// several or partial per read, junk in between. Holds at most `cap` characters of one frame; a
// longer run is thrown away up to its next character that is not a hex digit.
class FrameScanner {
public:
    static constexpr qsizetype kDefaultCap = 64 * 1024;

    explicit FrameScanner(qsizetype cap = kDefaultCap) : m_cap(cap) {}

    // The bodies (between "YY" and "ZZ") of the frames that this input completes, in order.
    QList<QByteArray> feed(QByteArrayView bytes);

    qsizetype buffered() const { return m_body.size(); }
    // Frames started but dropped: too long, or broken off by a character that is not hex.
    int dropped() const { return m_dropped; }

private:
    enum class State { Idle, SawY, Body, SawZ, Skipping };
    State m_state = State::Idle;
    QByteArray m_body;
    qsizetype m_cap;
    int m_dropped = 0;
};

} // namespace vigil::sim
