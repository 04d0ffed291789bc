// Link costs, for measuring under callgrind: `link_bench decode N` decodes one relay line N
// times; `link_bench poll N` sends N lines (the link hands the first on as it arrives), hands the
// others to the receive callback one poll each, then runs idle polls (N polls in each run, so
// that the difference of two runs is a handed-on line plus an idle poll per line).
#include "MySocket.h"
#include "codec.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

using namespace vigil;

namespace {
const QString kMessage =
    QStringLiteral("01A1B2C3D4E5F6011A2B3C4D5E6F7081310203") + QStringLiteral("04");

__attribute__((noinline)) int decodeOnce(const QString& body) {
    return int(codec::decodeFunc(body).size());
}
__attribute__((noinline)) void pollOnce(MySocket& soc) {
    soc.poll();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("decode");
    const int n = argc > 2 ? std::max(1, atoi(argv[2])) : 1000;
    const QString frame = codec::encodeFunc(kMessage, 0x5A);
    const QString body = frame.mid(2, frame.size() - 4);

    if (mode == QLatin1String("decode")) {
        long total = 0;
        for (int i = 0; i < n; ++i)
            total += decodeOnce(body);
        std::printf("decoded %d lines (%ld characters)\n", n, total);
        return 0;
    }

    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    ManualClock clock;
    Scheduler scheduler(clock);
    MySocket soc(scheduler);
    long delivered = 0;
    soc.connect(QStringLiteral("127.0.0.1"), server.serverPort(),
                [&](const QString& line, const QString&) { delivered += line.size(); });
    while (!server.hasPendingConnections())
        server.waitForNewConnection(100);
    QTcpSocket* peer = server.nextPendingConnection();
    QByteArray lines;
    for (int i = 0; i < n; ++i)
        lines += frame.toLatin1() + '\n';
    peer->write(lines);
    peer->flush();
    // Let everything arrive before measuring: the first line is handed on as it arrives, the
    // rest wait for the frame poll.
    while (peer->bytesToWrite() > 0 ||
           (delivered == 0 && scheduler.pendingCount(MySocket::kPollTag) == 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        peer->waitForBytesWritten(10);
    }
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < n; ++i)
        pollOnce(soc);
    for (int i = 0; i < n; ++i)
        pollOnce(soc);
    std::printf("polled %d lines (%ld characters delivered)\n", n, delivered);
    return 0;
}
