/*
 * Checks which incoming messages end a wait, and which callbacks run when a wait is answered, runs
 * out of time or is dropped. Messages are built as plain strings and handed straight to the waits,
 * so no socket or relay takes part. Time moves only when a case advances the manual clock, which
 * makes each deadline exact. Each run builds its own rig, so no wait or pending deadline carries
 * over from one case to the next.
 */
#include "AnswerWaits.h"

#include <QTest>

using namespace vigil;

namespace {
const QString kPanel = QStringLiteral("01A1B2C3D4E5F601");
const QString kOther = QStringLiteral("01B1B2C3D4E5F602");
const QString kMe = QStringLiteral("1A2B3C4D5E6F7081");
const QString kRelay = QString(16, QLatin1Char('F'));

// Sender, receiver, then code and data: the two 16-digit addresses put the code at index 32, so
// "780104" makes a message of 38 characters.
QString from(const QString& source, const QString& codeAndData) {
    return source + kMe + codeAndData;
}

// Declaration order matters: the scheduler is built on the clock and the waits on the scheduler,
// and destruction runs the other way round.
struct Rig {
    ManualClock clock;
    Scheduler scheduler{clock};
    AnswerWaits waits{scheduler, QStringLiteral("test_wait")};
};
} // namespace

class TestAnswerWaits : public QObject {
    Q_OBJECT
private slots:
    void whatEndsAWait_data() {
        QTest::addColumn<QString>("m");
        QTest::addColumn<bool>("ends");
        QTest::newRow("its code from its panel") << from(kPanel, "780104") << true;
        QTest::newRow("lower-case digits") << from(kPanel.toLower(), "780104") << true;
        QTest::newRow("its result") << from(kPanel, "AC01AE") << true;
        // The wait names "AC01AE", two digits more than the code, so sharing "AC01" is not enough.
        QTest::newRow("another result of the same code") << from(kPanel, "AC01AC") << false;
        QTest::newRow("another panel's answer") << from(kOther, "780104") << false;
        QTest::newRow("the relay's ping") << from(kRelay, "5E00") << false;
        QTest::newRow("another code") << from(kPanel, "310101") << false;
        QTest::newRow("cut short") << from(kPanel, "78") << false;
    }
    void whatEndsAWait() {
        QFETCH(QString, m);
        QFETCH(bool, ends);
        Rig r;
        const AnswerWaits::Id id = r.waits.open(kPanel, {"7801", "AC01AE"});
        QStringList heard;
        // The callback gets the whole message unchanged, so the lower-case row expects its
        // lower-case address back.
        r.waits.whenAnswered(id, [&](const QString& a) { heard << a; });
        QCOMPARE(r.waits.answer(m), ends);
        QCOMPARE(r.waits.isOpen(id), !ends);
        QCOMPARE(heard, ends ? QStringList{m} : QStringList());
    }

    // A step runs and the wait goes on; the last deadline ends it and runs; an answer before
    // either cancels what is left, and the idle callback comes once the last wait is gone.
    void deadlinesAndIdle() {
        Rig r;
        int idle = 0;
        r.waits.onIdle([&] { ++idle; });
        QStringList ran;
        const AnswerWaits::Id a = r.waits.open(kPanel, {"3101"});
        r.waits.after(a, 3000, AnswerWaits::Deadline::Step, [&] { ran << "a step"; });
        r.waits.after(a, 5000, AnswerWaits::Deadline::Last, [&] { ran << "a last"; });
        const AnswerWaits::Id b = r.waits.open(kPanel, {"7801"});
        r.waits.after(b, 4000, AnswerWaits::Deadline::Last, [&] { ran << "b last"; });
        r.clock.advance(3000);
        QCOMPARE(ran, QStringList{"a step"});
        QVERIFY(r.waits.isOpen(a));
        r.clock.advance(1000);
        QCOMPARE(ran, (QStringList{"a step", "b last"}));
        QVERIFY(!r.waits.isOpen(b));
        // b ended at 4000 ms, but a is still open until its last deadline at 5000, so the link is
        // not idle yet.
        QCOMPARE(idle, 0);
        QVERIFY(r.waits.answer(from(kPanel, "310103")));
        QCOMPARE(idle, 1);
        r.clock.advance(10000);
        QCOMPARE(ran, (QStringList{"a step", "b last"})); // a's last deadline went with it
        QCOMPARE(r.scheduler.pendingCount("test_wait"), 0);
    }

    // One answer ends every wait it answers; what the answer should have confirmed is looked at
    // only once it has been dispatched.
    void drawnCallbacksRunAfterTheDispatch() {
        Rig r;
        QStringList order;
        const AnswerWaits::Id a = r.waits.open(kPanel, {"300A"});
        const AnswerWaits::Id b = r.waits.open(kPanel, {"300A", "300D"});
        r.waits.whenAnswered(a, [&](const QString&) { order << "a answered"; });
        r.waits.whenDrawn(a, [&] { order << "a drawn"; });
        r.waits.whenDrawn(b, [&] { order << "b drawn"; });
        // "300AFF01" starts with "300A", which both waits name; b's other code, "300D", need not
        // come as well.
        QVERIFY(r.waits.answer(from(kPanel, "300AFF01")));
        order << "dispatched";
        r.waits.drawn();
        QCOMPARE(order, (QStringList{"a answered", "dispatched", "a drawn", "b drawn"}));
        // The first call used up the callbacks, so a second one adds nothing to the four entries.
        r.waits.drawn();
        QCOMPARE(order.size(), 4);
        QCOMPARE(r.waits.count(), 0);
    }

    void endAllCancelsEverything() {
        Rig r;
        bool ran = false;
        for (int i = 0; i < 3; ++i)
            r.waits.after(r.waits.open(kPanel, {"7801"}), 1000, AnswerWaits::Deadline::Last,
                          [&] { ran = true; });
        r.waits.endAll();
        // Well past the 1000 ms at which all three deadlines were due.
        r.clock.advance(2000);
        QVERIFY(!ran);
        QCOMPARE(r.waits.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAnswerWaits)
#include "tst_answer_waits.moc"
