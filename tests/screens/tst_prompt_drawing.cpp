// A relay answer handed on at once is drawn by the next pass of the event loop. The window's own
// update tick is held ten minutes off here, so only the prompt frame can draw it in time.
#include "MySocket.h"
#include "PromptDrawing.h"
#include "TestRelay.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

using namespace vigil;
using vigil::test::TestRelay;

class TestPromptDrawing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anAnswerIsDrawnWithoutWaitingForTheTick() {
        QQuickWindow window;
        window.resize(40, 40);
        int frames = 0;
        connect(&window, &QQuickWindow::frameSwapped, this, [&] { ++frames; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(frames > 0);

        ManualClock clock;
        Scheduler scheduler{clock};
        MySocket soc{scheduler};
        TestRelay relay;
        drawAnswersPromptly(window, soc);
        QStringList got;
        soc.connect(QStringLiteral("127.0.0.1"), relay.port(),
                    [&](const QString& line, const QString& status) {
                        if (!status.isEmpty()) return;
                        got << line;
                        window.setColor(got.size() == 1 ? Qt::red : Qt::blue);
                    });
        QVERIFY(relay.waitForConnections(1));

        int drawn = frames;
        relay.sendLine("answer");
        QTRY_COMPARE(got, QStringList{"answer"});
        QTRY_VERIFY(frames > drawn);
        QCOMPARE(window.grabWindow().pixelColor(20, 20), QColor(Qt::red));

        // A line in the frame the first went out in is the frame poll's, one a frame: it waits for
        // the window's tick like any other change.
        drawn = frames;
        relay.sendLine("second");
        QVERIFY(QTest::qWaitFor([&] { return scheduler.pendingCount(MySocket::kPollTag) > 0; }));
        clock.advance(17);
        QCOMPARE(got, (QStringList{"answer", "second"}));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(frames, drawn);
    }
};

int main(int argc, char** argv) {
    // Read by the platform window the first time a frame is asked for.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "600000");
    QGuiApplication app(argc, argv);
    TestPromptDrawing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_prompt_drawing.moc"
