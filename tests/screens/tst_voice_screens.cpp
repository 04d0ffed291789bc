/*
 * Presses the buttons of the voice message screen as a signed-in master and plays the panel's side
 * through a relay. Presses go through the page object, the frames they cause are compared with
 * what the relay received, and answers fed back are read off the two text boxes, the busy state
 * and the alerts. Each test builds its own rig, so no state passes between tests. Exact moments
 * are counted from a start noted on the rig's clock, since the steps in between may have moved it.
 */
#include <QTest>

#include "InstallerRig.h"
#include "setting_page_5.h"

#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML module must be imported by name, or its plugin is left out of the
// program and its types are not registered.
Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

// The voice message screen of a signed-in master against a relay the test plays.
struct VoiceRig : InstallerRig {
    // The base has to be built first, because it provides the app that goTo() is called on.
    // Passing 1 gives the read-only access that readOnlyAccessMayListen() needs.
    explicit VoiceRig(int onlyRead = 0) : InstallerRig({.onlyRead = onlyRead}) {
        t->goTo(QStringLiteral("setting_page_5"));
    }
    setting_page_5* page() const { return screen<setting_page_5>(); }
    QString text(TextKey key) const { return t->text(key); }
};

} // namespace

class TestVoiceScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The last byte of a frame is the message number, so play with message 3 selected ends in 03.
    // Stop is the record command with number 00: message 2 is selected in that row and does not
    // appear in the frame.
    void buttonsSend_data() {
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("box");
        QTest::newRow("play 3") << 3 << "play"
                                << "9C0103"
                                << "setting_menu_list_5_box_play";
        QTest::newRow("record 3") << 3 << "record"
                                  << "1C0103"
                                  << "setting_menu_list_5_box_record";
        QTest::newRow("record 1") << 1 << "record"
                                  << "1C0101"
                                  << "setting_menu_list_5_box_record";
        QTest::newRow("stop") << 2 << "stop"
                              << "1C0100"
                              << "setting_menu_list_5_box_record";
        QTest::newRow("delete 4, yes") << 4 << "delete yes"
                                       << "1D0104"
                                       << "setting_menu_list_5_box_record";
        // An empty frame means that nothing may be sent, and then the busy indicator must stay
        // hidden too.
        QTest::newRow("delete 4, no") << 4 << "delete no"
                                      << ""
                                      << "setting_menu_list_5_box_record";
    }
    void buttonsSend() {
        QFETCH(int, message);
        QFETCH(QString, button);
        QFETCH(QString, sent);
        QFETCH(QString, box);
        VoiceRig r;
        r.t.advance(1000); // the busy turn of the opening
        setting_page_5* page = r.page();
        QCOMPARE(page->selected(), 1);
        QCOMPARE(page->box1(), r.text("setting_menu_list_5_box_record"_tk));
        QCOMPARE(page->box2(), QString("0"));
        page->select(message);
        QCOMPARE(page->selected(), message);
        if (button == "play") page->play();
        if (button == "record") page->record();
        if (button == "stop") page->stop();
        // Deleting asks first. The button order checked here gives the index to answer with: 0 is
        // yes, 1 is no.
        if (button.startsWith("delete")) {
            page->deleteMessage();
            QCOMPARE(r.t->alerts().text(), setting_page_5::kConfirmText);
            QCOMPARE(r.t->alerts().buttons(), QStringList({r.text("yes"_tk), r.text("no"_tk)}));
            r.t->alerts().answer(button.endsWith("yes") ? 0 : 1);
        }
        QCOMPARE(sent.isEmpty() ? r.sent() : r.next(),
                 sent.isEmpty() ? QStringList() : QStringList{toPanel(sent)});
        QCOMPARE(page->box1(), r.t->text(box));
        QCOMPARE(r.t->busy().isVisible(), !sent.isEmpty());
    }

    void countdownFollowsTheAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("seconds");
        // The last byte of the answer is the number of seconds in hex, so 0A counts down from 10.
        QTest::newRow("recording 10 s") << "1C02030A"
                                        << "setting_menu_list_5_box_record" << 10;
        QTest::newRow("playing 5 s") << "9C028105"
                                     << "setting_menu_list_5_box_play" << 5;
    }
    // Record is pressed in both rows, so in the playing row the change of the first box to the
    // play text can only come from the answer.
    void countdownFollowsTheAnswer() {
        QFETCH(QString, answer);
        QFETCH(QString, box);
        QFETCH(int, seconds);
        VoiceRig r;
        setting_page_5* page = r.page();
        page->select(3);
        page->record();
        r.next();
        // Dispatched at an exact moment of the app's clock.
        const qint64 at = r.t.clock.nowMs();
        r.t->dispatcher().setValueFunc(kHome + kMe + answer);
        QVERIFY(page->busy());
        QCOMPARE(page->box1(), r.t->text(box));
        QStringList shown{page->box2()};
        for (int s = 1; s <= seconds; ++s) {
            // Advances to an absolute moment instead of by a fixed second, so the readings cannot
            // drift away from the time of the answer.
            r.t.advance(at + 1000 * s - r.t.clock.nowMs());
            shown << page->box2();
        }
        // Both ends are included: a count of 5 is read six times, as 5, 4, 3, 2, 1 and 0.
        QStringList expected;
        for (int s = seconds; s >= 0; --s)
            expected << QString::number(s);
        QCOMPARE(shown, expected);
        QVERIFY(page->busy()); // 0 shows for a second with stop still there
        // A count of n seconds keeps the page busy for n + 1. With 5 it is still busy at 5999 ms
        // and free at 6000 ms.
        r.t.advance(at + 1000 * (seconds + 1) - 1 - r.t.clock.nowMs());
        QVERIFY(page->busy());
        r.t.advance(1);
        QVERIFY(!page->busy());
        QCOMPARE(page->box2(), QString("0"));
    }

    void answersEndOrRestartTheCountdown() {
        VoiceRig r;
        setting_page_5* page = r.page();
        page->play();
        r.fromPanel("9C028105");
        QVERIFY(r.until([&] { return page->busy(); }));
        r.t.advance(2000);
        QCOMPARE(page->box2(), QString("3"));
        // A new answer starts again from its seconds; 00 ends it at once.
        r.fromPanel("1C020307");
        QVERIFY(r.until([&] { return page->box2() == "7"; }));
        QCOMPARE(page->box1(), r.text("setting_menu_list_5_box_record"_tk));
        r.fromPanel("1C020300");
        QVERIFY(r.until([&] { return !page->busy(); }));
        QCOMPARE(page->box2(), QString("0"));
        // Had a tick of the ended count survived, it would rewrite the box within these five
        // seconds.
        r.t.advance(5000);
        QCOMPARE(page->box2(), QString("0"));
        // A first byte that is neither 8x nor 0x leaves the line.
        r.fromPanel("9C024100");
        r.t.advance(100);
        QCOMPARE(page->box1(), r.text("setting_menu_list_5_box_record"_tk));
    }

    // After a delete the same kind of answer that starts a countdown only switches the page to
    // busy. The 05 sent here is ignored as a time: ten seconds later the page is still busy, and
    // the answer ending in 00 frees it.
    void afterADelete() {
        VoiceRig r;
        setting_page_5* page = r.page();
        page->deleteMessage();
        r.t->alerts().answer(0);
        QCOMPARE(r.next(), QStringList{toPanel("1D0101")});
        r.fromPanel("1C020305");
        QVERIFY(r.until([&] { return page->busy(); }));
        // Stop shows, but nothing counts down.
        QCOMPARE(page->box2(), QString("0"));
        QVERIFY(!page->counting());
        r.t.advance(10000);
        QVERIFY(page->busy());
        r.fromPanel("1C020300");
        QVERIFY(r.until([&] { return !page->busy(); }));

        r.fromPanel("AC01AC");
        QVERIFY(r.until([&] { return r.t->alerts().isOpen(); }));
        QCOMPARE(r.t->alerts().text(), QString("Delete Message OK"));
        // The first alert must be closed before the next answer, or the wait for an open alert
        // would be met by the old one.
        r.t->alerts().answer(0);
        r.fromPanel("AC01AF");
        QVERIFY(r.until([&] { return r.t->alerts().isOpen(); }));
        QCOMPARE(r.t->alerts().text(), QString("Delete Message Failed"));
    }

    void noAnswerOnlyTells() {
        VoiceRig r;
        const qint64 at = r.t.clock.nowMs();
        r.page()->record();
        r.next();
        const int connections = r.relay.connections;
        // The limit is 3000 ms from the press: no alert at 2999, the alert one millisecond later.
        r.t.advance(at + 2999 - r.t.clock.nowMs());
        QVERIFY(!r.t->alerts().isOpen());
        r.t.advance(1);
        QCOMPARE(r.t->alerts().text(), r.text("response_time_out"_tk));
        QVERIFY(r.quiet());
        QCOMPARE(r.relay.connections, connections); // the link is not reopened
        QCOMPARE(r.page()->box1(), r.text("setting_menu_list_5_box_record"_tk));
    }

    void readOnlyAccessMayListen() {
        VoiceRig r(1);
        setting_page_5* page = r.page();
        page->select(2);
        page->play();
        QCOMPARE(r.next(), QStringList{toPanel("9C0102")});
        // Lets the unanswered play run into its time-out and closes that alert, so that the alerts
        // read below belong to the refused presses.
        r.t.advance(3000);
        r.t->alerts().answer(0);
        for (auto press :
             {&setting_page_5::record, &setting_page_5::deleteMessage, &setting_page_5::stop}) {
            (page->*press)();
            QCOMPARE(r.t->alerts().text(), r.text("read_only"_tk));
            r.t->alerts().answer(0);
        }
        // The play frame was already taken by next(), so anything found here would come from a
        // refused press.
        QVERIFY(r.sent().isEmpty());
    }

    void leavingStopsTheCountdown() {
        VoiceRig r;
        // A QPointer turns null when its object is destroyed, which is how the last check sees
        // that the page is gone.
        QPointer<setting_page_5> page = r.page();
        r.fromPanel("1C02030A");
        QVERIFY(r.until([&] { return page->busy(); }));
        page->back();
        QCOMPARE(r.t->screens().currentName(), QString("setting_menu"));
        QVERIFY(!page->counting());
        // Twelve seconds outlast the ten-second count (0A) that was running when the page was
        // left.
        r.t.advance(12000);
        // Deferred deletions wait for an event loop, so they are delivered by hand before the
        // pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);
    }
};

QTEST_MAIN(TestVoiceScreens)
#include "tst_voice_screens.moc"
