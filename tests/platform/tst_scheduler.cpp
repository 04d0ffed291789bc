/*
 * Checks the scheduler's order, repeats, cancelling and frames against a clock moved by hand, so
 * due times are exact and nothing waits for real time. Each test makes its own clock and hands it
 * to its scheduler; callbacks then run inside clock.advance, which is why results are compared
 * straight after it. The last test takes the real clock instead and needs Qt's event loop running
 * for its timer to fire.
 */
#include <QTest>

#include "Scheduler.h"

using namespace vigil;

class TestScheduler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneShotsRunInTimeOrderExactly() {
        ManualClock clock;
        Scheduler s(clock);
        QStringList log;
        // Added first but due last. b and c fall due together and run in the order they were
        // added, and nowMs inside a callback gives its due time, 1000, not the 2999 the clock is
        // moving to.
        s.after(3000, "a", [&] { log << QString("a@%1").arg(s.nowMs()); });
        s.after(1000, "b", [&] { log << QString("b@%1").arg(s.nowMs()); });
        s.after(1000, "c", [&] { log << QString("c@%1").arg(s.nowMs()); });
        clock.advance(2999);
        QCOMPARE(log, (QStringList{"b@1000", "c@1000"}));
        clock.advance(1);
        QCOMPARE(log.last(), QString("a@3000"));
        QCOMPARE(s.nextDue(), -1);
    }

    void repeatRunsCountTimes() {
        ManualClock clock;
        Scheduler s(clock);
        QList<qint64> at;
        s.repeat(800, 2, "r", [&] { at << s.nowMs(); });
        clock.advance(5000);
        QCOMPARE(at, (QList<qint64>{800, 1600}));
    }

    void cancelByTagStopsEveryPendingOne() {
        ManualClock clock;
        Scheduler s(clock);
        int runs = 0;
        s.after(100, "t", [&] { ++runs; });
        s.repeat(50, 0, "t", [&] { ++runs; });
        s.after(100, "other", [&] { runs += 100; });
        QCOMPARE(s.pendingCount("t"), 2);
        s.cancel("t");
        clock.advance(1000);
        QCOMPARE(runs, 100);

        // Timeouts cancelled before they fall due are let go at once, even while nothing else
        // falls due: a thousand asked-and-answered questions leave only the one still pending.
        s.after(60000, "long", [&] { runs += 1000; });
        for (int i = 0; i < 1000; ++i) {
            s.after(3000, "answer", [&] { ++runs; });
            const Scheduler::Id turn = s.after(1000, "turn", [&] { ++runs; });
            s.cancel("answer");
            s.cancelId(turn);
        }
        QCOMPARE(s.heldCount(), 1);
        clock.advance(60000);
        QCOMPARE(runs, 1100);
    }

    void callbacksMayScheduleAndCancel() {
        ManualClock clock;
        Scheduler s(clock);
        QList<qint64> at;
        s.after(10, "x", [&] {
            at << s.nowMs();
            s.after(0, "x", [&] { at << s.nowMs(); }); // runs in the same instant
            s.after(5, "y", [&] { at << s.nowMs(); });
            s.cancel("z");
        });
        // Due at 12, but x cancels it at 10, so -1 never reaches the list.
        s.after(12, "z", [&] { at << -1; });
        clock.advance(100);
        QCOMPARE(at, (QList<qint64>{10, 10, 15}));
    }

    void framesTickSixtyTimesASecond() {
        ManualClock clock;
        Scheduler s(clock);
        int frames = 0;
        qint64 last = 0;
        const auto id = s.everyFrame("f", [&] {
            ++frames;
            QVERIFY(s.nowMs() > last);
            last = s.nowMs();
        });
        // A frame lasts about 16.67 ms, which whole milliseconds cannot hold: steps of 17 would
        // give 58 frames and steps of 16 would give 62, so the step has to vary.
        clock.advance(1000);
        QCOMPARE(frames, 60);
        s.cancelId(id);
        QVERIFY(!s.isPending(id));
        clock.advance(1000);
        QCOMPARE(frames, 60);
    }

    void realClockWakesOnlyWhenSomethingIsDue() {
        RealClock clock;
        Scheduler s(clock);
        bool ran = false;
        s.after(5, "t", [&] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
        // Wake-ups are compared rather than callbacks, as a timer that fires with nothing due
        // would run none.
        const int wakes = clock.wakeUps();
        QTest::qWait(50); // nothing pending: no timer may fire
        QCOMPARE(clock.wakeUps(), wakes);
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
