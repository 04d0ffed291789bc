#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <deque>
#include <optional>

namespace vigil {

// One TCP connection that collects what arrives into complete lines. Lines are capped: a line
// longer than kMaxLine is dropped up to its line end, and reading from the peer pauses while
// kMaxPending bytes of complete lines wait to be taken, so a broken peer cannot grow memory.
class LineConnection : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLine = 64 * 1024;
    static constexpr qsizetype kMaxPending = 1024 * 1024;

    explicit LineConnection(QObject* parent = nullptr);
    ~LineConnection() override;

    void open(const QString& host, quint16 port);
    // Closes both directions at once; unread lines are lost.
    void shutdown();
    void write(const QByteArray& bytes);

    // One complete line without its line feed, carriage returns removed; nothing when none waits.
    std::optional<QByteArray> takeLine();
    // The peer closed the connection (or it failed) and every complete line has been taken.
    bool isClosed() const;
    bool hasLine() const { return !m_lines.empty(); }
    qsizetype droppedLines() const { return m_dropped; }

Q_SIGNALS:
    // Something may be ready for takeLine() or isClosed().
    void readable();

private:
    void readAvailable();
    void finishLine();

    QTcpSocket* m_socket = nullptr;
    QByteArray m_partial;
    bool m_discarding = false;
    std::deque<QByteArray> m_lines;
    qsizetype m_pendingBytes = 0;
    qsizetype m_dropped = 0;
    bool m_peerClosed = false;
};

} // namespace vigil
