#include <QTest>

#include "PanelEmulator.h"
#include "SimFixture.h"
#include "UiRig.h"
#include "setting_page_1_zone.h"
#include "setting_page_8_zone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

const QString kHome = QStringLiteral("01A1B2C3D4E5F601");
const QString kCabin = QStringLiteral("01B1B2C3D4E5F602");

// The real window against the in-process simulator, signed in with installer access.
struct Rig {
    Sim s;
    std::unique_ptr<UiRig> ui;
    QString panel;

    bool open(int language, const QString& email, const QString& password) {
        if (!s.start()) return false;
        // The simulated sensor transmits only when the test says so.
        s.sim.relay()->setLearnDelay(-1);
        ui = std::make_unique<UiRig>(s.relay(), s.api(), s.web());
        ui->t.probes({"sign_login", "mainMenu"});
        ui->t->setLanguage(language);
        if (!ui->open() || !signIn(ui->t, email, password)) return false;
        panel = ui->t->state()._myDeviceID;
        ui->t->goTo("code_check");
        ui->type("code", "1234");
        return ui->tap("ok") && until([&] { return page() == "setting_menu"; });
    }
    App& app() { return *ui->t; }
    // The sensor pages show the nicknames known when they draw; the first visit loads them, so
    // that the second shows them.
    bool openZones() {
        if (!tap("page1") ||
            !until([&] { return app().state()._nick_FF[0] != "" && !app().busy().isVisible(); }))
            return false;
        if (!tap("back") || !until([&] { return page() == "setting_menu"; })) return false;
        return tap("page1") &&
               until([&] { return text("slot1").contains("[") && !app().busy().isVisible(); });
    }
    QString page() { return ui->page(); }
    bool until(const std::function<bool()>& cond, qint64 ms = 5000) {
        return vigil::test::until(ui->t, cond, ms);
    }
    // A touch as a person makes it: once nothing covers the screen and a new page has slid in.
    bool tap(const QString& id) {
        if (!until([&] { return !app().busy().isVisible(); })) return false;
        if (page() != lastPage) ui->settle();
        lastPage = page();
        return ui->tap(id);
    }
    QString lastPage;
    QString text(const QString& id) { return ui->text(id); }
    bool checked(const QString& id) {
        for (const QJsonValue& v : ui->run({{"cmd", "items"}}).value("items").toArray())
            if (v["id"].toString() == id) return v["checked"].toBool();
        return false;
    }
    // The action pages have drawn the panel's actions.
    bool actionsShown(const QString& row) {
        return until([&] {
            return !app().busy().isVisible() &&
                   (checked("off" + row) || checked("delay" + row) || checked("instant" + row));
        });
    }
    const sim::PanelEmulator* emulator() { return s.sim.relay()->panel(panel); }
    template <typename T> T* screen() { return qobject_cast<T*>(app().screens().current()); }
    QString serviceNick(int slot) {
        const QString answer = ask(ui->t, [&](CloudApi::Callback done) {
            app().cloud().getSensorList(std::move(done), ui->t.app.get());
        });
        return QJsonDocument::fromJson(answer.toUtf8())
            .array()
            .at(slot - 1)
            .toObject()
            .value("nickname")
            .toString();
    }
};

} // namespace

class TestZoneUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(vigil::test::seed()); }

    void pn7214ZonesAndActions() {
        Rig r;
        QVERIFY(r.open(1, "demo@vigil.test", "demo1234"));
        const QString door = r.app().text("sensor_door"_tk);
        QVERIFY(r.openZones());
        QCOMPARE(r.text("slot1"), "Z1S1  " + door + " [Front door]");
        QCOMPARE(r.text("slot7"), QString("Z1S7"));
        QVERIFY(!r.ui->shoot("zones_pn7214_idle").isEmpty());
        {
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        }

        // Enrol row 7: learn mode until the sensor transmits.
        QVERIFY(r.tap("icon7"));
        QCOMPARE(r.text("question"), r.app().text("sensor"_tk) + " Z1S7 ?");
        QVERIFY(r.tap("yes"));
        auto* page = r.screen<setting_page_1_zone>();
        QVERIFY(r.until([&] { return page->learning() && r.emulator()->learningSlot() == 7; }));
        QVERIFY(!r.ui->shoot("zones_pn7214_learn").isEmpty());
        {
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        }
        // Tabs are inert while the panel learns.
        QVERIFY(r.tap("tab2"));
        QCOMPARE(r.page(), QString("setting_page_1_zone_1"));
        QVERIFY(r.s.sim.relay()->enrolSensor(r.panel, "23"));
        QVERIFY(r.until([&] { return !page->learning() && r.text("slot7") == "Z1S7  " + door; }));

        // Remove it again, then all of zone 2.
        QVERIFY(r.tap("icon7"));
        QVERIFY(r.tap("yes"));
        QVERIFY(r.until([&] { return r.text("slot7") == "Z1S7"; }));
        QCOMPARE(r.emulator()->sensorType(7), QString("00"));
        QVERIFY(r.tap("tab2"));
        QCOMPARE(r.page(), QString("setting_page_1_zone_2"));
        QVERIFY(r.tap("icon1"));
        QVERIFY(r.tap("yes"));
        QVERIFY(r.until([&] { return r.emulator()->learningSlot() == 9; }));
        QVERIFY(r.s.sim.relay()->enrolSensor(r.panel, "21"));
        QVERIFY(r.until([&] { return r.text("slot1").startsWith("Z2S1  "); }));
        QVERIFY(r.tap("removeZone"));
        QCOMPARE(r.text("question"), r.app().text("zone"_tk) + " 2 ?");
        QVERIFY(r.tap("yes"));
        QVERIFY(r.until([&] { return r.text("slot1") == "Z2S1"; }));
        QCOMPARE(r.emulator()->sensorType(9), QString("00"));
        QVERIFY(!r.app().alerts().isOpen());
        QVERIFY(r.tap("back"));
        QVERIFY(r.until([&] { return r.page() == "setting_menu"; }));

        // Actions: rename the front door, make it instant, then disable it.
        QVERIFY(r.tap("page8"));
        QVERIFY(r.until([&] { return r.text("slot1") == "01  " + door + " [Front door]"; }));
        QVERIFY(r.actionsShown("1"));
        QVERIFY(r.checked("delay1"));
        QVERIFY(r.tap("nick1"));
        QCOMPARE(r.ui->type("field", "Main door"), QString("Main door"));
        QVERIFY(!r.ui->shoot("actions_pn7214_nickname").isEmpty());
        {
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        }
        QVERIFY(r.tap("nickOk"));
        QVERIFY(r.until([&] { return r.text("slot1") == "01  " + door + " [Main door]"; }));
        QCOMPARE(r.serviceNick(1), QString("Main door"));
        QVERIFY(r.tap("instant1"));
        // The panel holds it and has told the app (the next write reads the other half from it).
        QVERIFY(r.until([&] {
            return r.emulator()->action(1) == "02" && r.app().state()._action_FF.value(0) == "02";
        }));
        QVERIFY(r.tap("onPartial1"));
        QCOMPARE(r.text("question"), r.app().text("setting_menu_list_8_disable"_tk) + "  " +
                                         r.app().text("sensor"_tk) + "?");
        QVERIFY(r.tap("yes"));
        QVERIFY(r.until([&] { return r.emulator()->action(1) == "12"; }));
        QVERIFY(r.until([&] { return !r.app().busy().isVisible(); }));
        QVERIFY(!r.ui->shoot("actions_pn7214").isEmpty());
        {
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        }
    }

    void rl940InChinese() {
        Rig r;
        QVERIFY(r.open(6, "cabin@vigil.test", "cabin1234"));
        const QString door = r.app().text("sensor_door"_tk);
        QVERIFY(r.openZones());
        QCOMPARE(r.page(), QString("setting_page_1_zone_FF"));
        QCOMPARE(r.text("slot1"), "01  " + door + " [Porch door]");
        QVERIFY(!r.ui->shoot("zones_rl940_idle").isEmpty());
        {
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        }
        // Row 37 lies below the fold: the door scrolls it into view before the touch.
        QVERIFY(r.tap("icon37"));
        QCOMPARE(r.text("question"), r.app().text("sensor"_tk) + " 37 ?");
        QVERIFY(r.tap("yes"));
        QVERIFY(r.until(
            [&] { return r.emulator()->learningSlot() == 37 && !r.app().busy().isVisible(); }));
        QVERIFY(!r.ui->shoot("zones_rl940_learn").isEmpty());
        QVERIFY(r.s.sim.relay()->enrolSensor(r.panel, "23"));
        QVERIFY(r.until([&] { return r.text("slot37") == "37  " + door; }));
        QVERIFY(r.tap("back"));
        QVERIFY(r.until([&] { return r.page() == "setting_menu"; }));

        QVERIFY(r.tap("page8"));
        QCOMPARE(r.page(), QString("setting_page_8_zone_FF"));
        QVERIFY(r.until([&] { return r.text("slot37") == "37  " + door; }));
        QVERIFY(r.tap("instant37"));
        QVERIFY(r.until([&] { return r.emulator()->action(37) == "02"; }));
        QVERIFY(r.tap("onPartial37"));
        QVERIFY(r.tap("yes"));
        QVERIFY(r.until([&] { return r.emulator()->action(37) == "12"; }));
        QVERIFY(r.until([&] { return !r.app().busy().isVisible(); }));
        QVERIFY(!r.ui->shoot("actions_rl940").isEmpty());
    }

    // A row's boxes share one touch area: a finger on a box presses that box, one on the picture
    // or between two boxes presses nothing, and a finger that moves off a box acts on nothing;
    // the keyboard still acts on each box of its own.
    void actionBoxesTakeTheirOwnTouches() {
        Rig r;
        QVERIFY(r.open(1, "cabin@vigil.test", "cabin1234"));
        QVERIFY(r.tap("page8"));
        QVERIFY(r.until([&] { return r.page() == "setting_page_8_zone_FF"; }));
        QVERIFY(r.actionsShown("1"));
        r.ui->settle();
        // The rows are drawn anew as the panel answers: an item is looked up for each touch.
        // A point level with the box's middle, dx from its left edge (from its right edge when
        // fromRight).
        auto at = [&](const QString& id, qreal dx, bool fromRight = false) {
            QQuickItem* item = r.ui->door->item(id + "1");
            if (!item) return QPoint(-1, -1);
            const qreal x = fromRight ? item->width() + dx : dx;
            return item->mapToScene(QPointF(x, item->height() / 2)).toPoint();
        };
        auto touch = [&](QPoint p, int up = 0) {
            QTest::mousePress(r.ui->window, Qt::LeftButton, {}, p);
            for (int i = 0; i < up; i += 4) {
                p.ry() -= 4;
                QTest::mouseMove(r.ui->window, p, 16);
            }
            QTest::mouseRelease(r.ui->window, Qt::LeftButton, {}, p, 16);
            r.ui->settle();
        };
        auto marked = [&] {
            QString m;
            for (const char* b : {"off1", "delay1", "instant1"})
                if (r.checked(b)) m += b;
            return m;
        };
        const QString before = marked();
        // Nothing under the finger: the gap after off, the picture after instant, a move off a box.
        const QPoint afterOff = at("off", 2, true);
        // The picture stands one grid step (8) after instant and is 40 wide.
        const QPoint picture = at("instant", 8 + 20, true);
        const QPoint onDelay = at("delay", 10);
        QVERIFY(afterOff.x() > 0 && picture.x() > 0 && onDelay.x() > 0);
        touch(afterOff);
        touch(picture);
        touch(onDelay, 60);
        QCOMPARE(marked(), before);
        QVERIFY(!r.app().busy().isVisible());
        QVERIFY(r.text("question").isEmpty());
        // Each box by its own place, near its edges too.
        for (const QString b : {"delay", "off", "instant", "delay"}) {
            touch(at(b, 2));
            QVERIFY2(r.until([&] { return !r.app().busy().isVisible() && marked() == b + "1"; }),
                     qPrintable(b));
        }
        // The keyboard acts on the box it is on, as a touch that did not move.
        QQuickItem* off = r.ui->door->item("off1");
        QVERIFY(off);
        off->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(r.ui->window, Qt::Key_Space);
        QVERIFY(r.until([&] { return !r.app().busy().isVisible() && marked() == "off1"; }));
        touch(at("onPartial", -2, true));
        QVERIFY(r.until([&] { return !r.text("question").isEmpty(); }));
    }

    // The 64 rows are built only near the screen; the door scrolls to a row further down as a
    // finger would, stays there, and an id no row has leaves the list where it was.
    void rl940RowsFarDown() {
        Rig r;
        QVERIFY(r.open(1, "cabin@vigil.test", "cabin1234"));
        QVERIFY(r.s.sim.relay()->seedSensors(r.panel, {{60, "23", "01"}, {64, "21", "01"}}));
        const QString door = r.app().text("sensor_door"_tk);
        QVERIFY(r.tap("page8"));
        QCOMPARE(r.page(), QString("setting_page_8_zone_FF"));
        QVERIFY(r.actionsShown("1"));
        QVERIFY(!r.ui->visibleNames().contains("slot60"));

        QVERIFY(r.until([&] { return r.text("slot60") == "60  " + door; }));
        QVERIFY(r.tap("onPartial60"));
        QCOMPARE(r.text("question"), r.app().text("setting_menu_list_8_disable"_tk) + "  " +
                                         r.app().text("sensor"_tk) + "?");
        QVERIFY(r.tap("yes"));
        QVERIFY(r.until([&] { return r.emulator()->action(60) == "11"; }));
        QVERIFY(r.until([&] { return !r.app().busy().isVisible(); }));
        QCOMPARE(r.text("slot64"), "64  " + r.app().text("sensor_window"_tk));
        QVERIFY(!r.ui->visibleNames().contains("slot1"));
        {
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        }

        QQuickItem* list = r.ui->door->item("slot64");
        while (list && !list->inherits("QQuickListView"))
            list = list->parentItem();
        QVERIFY(list);
        // The row at the top of the list and how far it is scrolled past that row's top.
        auto top = [list] {
            const qreal y = list->property("contentY").toReal();
            int index = -1;
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 0),
                                      Q_ARG(qreal, y));
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(int, index));
            return std::pair(index, row ? y - row->y() : -1);
        };
        const auto shown = top();
        const QJsonObject answer = r.ui->run({{"cmd", "tap"}, {"id", "onPartial65"}});
        QCOMPARE(answer.value("error").toString(),
                 QString("no item onPartial65 on setting_page_8_zone_FF"));
        QCOMPARE(top(), shown);

        // The keyboard goes down the rows in their order, past those not built yet.
        QQuickItem* first = r.ui->door->item("off1");
        QVERIFY(first);
        first->forceActiveFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        auto focused = [&] {
            const QQuickItem* f = r.ui->window->activeFocusItem();
            return f ? f->objectName() : QString();
        };
        auto rowOf = [](const QString& id) {
            static const QRegularExpression row("^[a-zA-Z]+(\\d+)$");
            const auto m = row.match(id);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        for (int n = 0; n < 100 && focused() != "onPartial60"; ++n) {
            const int before = rowOf(focused());
            QTest::keyClick(r.ui->window, Qt::Key_Tab);
            QCoreApplication::processEvents();
            QVERIFY2(rowOf(focused()) >= before, qPrintable(focused()));
        }
        QCOMPARE(focused(), QString("onPartial60"));
        QVERIFY(r.ui->visibleNames().contains("slot60"));
    }

    void learnScreensInChineseAndEnglish_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("PN7214 in Chinese") << 6 << "demo@vigil.test"
                                           << "demo1234";
        QTest::newRow("RL940 in English") << 1 << "cabin@vigil.test"
                                          << "cabin1234";
    }
    void learnScreensInChineseAndEnglish() {
        QFETCH(int, language);
        QFETCH(QString, email);
        QFETCH(QString, password);
        Rig r;
        QVERIFY(r.open(language, email, password));
        // The longest name the service keeps: the row shrinks to fit.
        ask(r.ui->t, [&](CloudApi::Callback done) {
            r.app().cloud().updateSensorNickname(2, "Upstairs landing by the big door",
                                                 std::move(done), r.ui->t.app.get());
        });
        QVERIFY(r.openZones());
        QVERIFY(r.text("slot2").endsWith("[Upstairs landing by the big door]"));
        const QString family = r.app().state()._myDeviceType.toLower();
        QVERIFY(!r.ui->shoot("zones_" + family + "_idle").isEmpty());
        {
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        }
        QVERIFY(r.tap("icon8"));
        {
            // The question lies over the dimmed page: nothing under it counts as overlapping.
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        }
        QVERIFY(r.tap("yes"));
        QVERIFY(r.until([&] { return r.emulator()->learningSlot() == 8; }));
        QVERIFY(!r.ui->shoot("zones_" + family + "_learn").isEmpty());
        {
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        }
        QVERIFY(r.tap("back"));
        QCOMPARE(r.page(), r.app().state()._myDeviceType == "RL940"
                               ? QString("setting_page_1_zone_FF")
                               : QString("setting_page_1_zone_1"));
        QVERIFY(r.tap("icon8"));
        QVERIFY(r.until([&] { return r.emulator()->learningSlot() == std::nullopt; }));
        QVERIFY(r.tap("back"));
        QVERIFY(r.tap("page8"));
        QVERIFY(r.until([&] { return r.text("slot1").contains("["); }));
        QVERIFY(r.actionsShown("1"));
        QVERIFY(!r.ui->shoot("actions_" + family).isEmpty());
        {
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        }
    }
};

QTEST_MAIN(TestZoneUi)
#include "tst_zone_ui.moc"
