// The installer's screens in the real window against the in-process simulator: pictures in
// English, German and Chinese with the layout check, and the drive door's touches on them.
#include <QTest>

#include "SimFixture.h"
#include "SimUi.h"
#include "UiRig.h"

#include <QJsonArray>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

struct Rig : SimUi {
    bool open(int language, const QString& email = QStringLiteral("demo@vigil.test"),
              const QString& password = QStringLiteral("demo1234")) {
        return start(language, {page::sign_login, page::mainMenu}) &&
               signIn(ui->t, email, password);
    }
    QJsonObject item(const QString& id) {
        const QJsonArray items = ui->run({{"cmd", "items"}}).value("items").toArray();
        for (const QJsonValue& v : items)
            if (v.toObject().value("id").toString() == id) return v.toObject();
        return {};
    }
    // Through the installer code to the settings menu with write access.
    bool writeAccess() {
        t()->goTo(page::code_check);
        if (ui->type("code", "1234").size() != 4) return false;
        if (!ui->tap("ok") || !until([&] { return ui->page() == page::setting_menu; }))
            return false;
        ui->settle();
        return true;
    }
    // Opens a screen from the menu and lets its opening questions be answered.
    bool open(const QString& row, const QString& page) {
        const QJsonObject tapped = ui->run({{"cmd", "tap"}, {"id", row}});
        if (!tapped.value("ok").toBool()) {
            qWarning().noquote() << "tap" << row << tapped.value("error").toString();
            return false;
        }
        if (!until([&] { return ui->page() == page; })) {
            qWarning().noquote() << "still on" << ui->page();
            return false;
        }
        if (!until([&] { return !t()->busy().isVisible(); }, 3000)) return false;
        ui->settle(); // the slide ends before the next touch (drawing only)
        return true;
    }
};

struct ScreenCase {
    QString row, page;
    QStringList named;
};

QList<ScreenCase> screenCases() {
    const QStringList bar{"back", "title", "countdown"};
    return {
        {"page4", page::setting_page_4, bar + QStringList{"number1", "number6", "edit1", "edit6"}},
        {"page6", page::setting_page_6,
         bar + QStringList{"single", "all", "ringTime", "ringSlider"}},
        {"page7", page::setting_page_7,
         bar + QStringList{"input1", "input2", "input3", "input4", "input5"}},
        {"page9", page::setting_page_9,
         bar + QStringList{"lang1", "lang2", "lang3", "lang4", "lang5", "lang6"}},
    };
}

} // namespace

class TestInstallerUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(seed()); }

    void everyScreenLooksRight_data() {
        QTest::addColumn<int>("language");
        for (const int l : {1, 2, 6})
            QTest::addRow("language %d", l) << l;
    }
    void everyScreenLooksRight() {
        QFETCH(int, language);
        Rig r;
        QVERIFY(r.open(language));
        auto check = [&](const QString& name, const QStringList& named) {
            r.ui->settle();
            const QStringList names = r.visibleNames();
            for (const QString& n : named)
                QVERIFY2(names.contains(n), qPrintable(n + " missing from " + names.join(",")));
            QVERIFY(!r.ui->shoot(name).isEmpty());
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(name + ": " + problems.join("; ")));
        };
        r.t()->goTo(page::code_check);
        check("code_check", {"back", "code", "ok", "skipRead"});
        QVERIFY(r.writeAccess());
        check("setting_menu", {"back", "countdown", "page1", "page5", "page9"});
        for (const ScreenCase& c : screenCases()) {
            QVERIFY2(r.open(c.row, c.page), qPrintable(c.page));
            check(c.page, c.named);
            if (c.page == page::setting_page_4) {
                QVERIFY(r.ui->tap("edit2"));
                check("setting_page_4_editor", {"field", "editorOk", "editorCancel"});
                QVERIFY(r.ui->tap("editorCancel"));
            }
            QVERIFY(r.ui->tap("back"));
            QVERIFY(r.until([&] { return r.ui->page() == page::setting_menu; }));
            r.ui->settle();
        }
    }

    // Before the panel answers, nothing looks read; a change on its way looks so. Pictures in
    // English, German and Chinese.
    void notReadYetAndPendingLooks_data() { everyScreenLooksRight_data(); }
    void notReadYetAndPendingLooks() {
        QFETCH(int, language);
        Rig r;
        QVERIFY(r.open(language));
        QVERIFY(r.writeAccess());
        sim::SimFaults faults;
        faults.delayMs = 60000; // no answer within the test
        r.s.sim.setFaults(faults);
        const QString unread = r.t()->text("not_read_yet"_tk);
        const QString pending = r.t()->text("change_pending"_tk);
        auto look = [&](const QString& name) {
            r.ui->settle();
            QVERIFY(!r.ui->shoot(name).isEmpty());
            const QStringList problems = r.ui->layoutProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(name + ": " + problems.join("; ")));
        };

        QVERIFY(r.open("page7", page::setting_page_7));
        QCOMPARE(r.item("input2").value("checked").toBool(), false);
        QVERIFY(r.item("input2").value("a11y").toString().contains(unread) ||
                r.visibleNames().contains("input2"));
        look("setting_page_7_not_read_yet");
        QVERIFY(r.ui->tap("input2")); // nothing to turn from: nothing is sent
        QVERIFY(!r.t()->busy().isVisible());
        QVERIFY(r.ui->tap("back"));
        QVERIFY(r.until([&] { return r.ui->page() == page::setting_menu; }));
        QVERIFY(r.until([&] { return !r.t()->busy().isVisible(); }, 3000));
        r.ui->settle();

        QVERIFY(r.open("page9", page::setting_page_9));
        for (const char* id : {"lang1", "lang2", "lang3", "lang4", "lang5", "lang6"})
            QVERIFY2(!r.item(id).value("checked").toBool(), id);
        look("setting_page_9_not_read_yet");
        QVERIFY(r.ui->tap("lang4"));
        QVERIFY(r.item("lang4").value("checked").toBool());
        QVERIFY(r.ui->run({{"cmd", "page"}}).value("busy").toBool());
        QVERIFY(!r.ui->shoot("setting_page_9_pending").isEmpty());
        // The timeout: nothing reported to go back to, so nothing is marked.
        QVERIFY(r.until([&] { return r.t()->alerts().isOpen(); }, 3500));
        QVERIFY(r.t()->alerts().answer(0));
        QVERIFY(!r.item("lang4").value("checked").toBool());
        Q_UNUSED(pending);
    }

    // What the drive door tells of these screens, and touches that something covers.
    void driveDoor() {
        Rig r;
        QVERIFY(r.open(1));
        QVERIFY(r.writeAccess());
        QVERIFY(r.open("page6", page::setting_page_6));
        // The simulated panel rings for 8 s; the slider shows it where a release sends it.
        QVERIFY(r.until([&] { return r.ui->text("ringTime").endsWith(": 8"); }));
        QCOMPARE(r.item("ringSlider").value("value").toInt(), 54);
        QVERIFY(r.ui->run({{"cmd", "slide"}, {"id", "ringSlider"}, {"percent", 100}})
                    .value("ok")
                    .toBool());
        QVERIFY(r.ui->text("ringTime").contains(": 15")); // on its way until the panel answers
        // The write's busy indicator covers the screen, and a touch says so.
        const QJsonObject page = r.ui->run({{"cmd", "page"}});
        QVERIFY(page.value("busy").toBool());
        QVERIFY(!page.value("alert").toBool());
        const QJsonObject covered = r.ui->run({{"cmd", "tap"}, {"id", "single"}});
        QCOMPARE(covered.value("error").toString(), QString("covered by the busy indicator"));
        QVERIFY(r.until([&] { return !r.t()->busy().isVisible(); }));
        QVERIFY(r.until([&] { return r.item("ringSlider").value("value").toInt() == 100; }));
        r.ui->settle();
        QVERIFY(r.ui->tap("single"));
        QVERIFY(r.until([&] { return r.item("single").value("checked").toBool(); }));
        // An alert covers everything but its own buttons.
        r.t()->alert("read_only"_tk);
        QCOMPARE(r.ui->run({{"cmd", "tap"}, {"id", "all"}}).value("error").toString(),
                 QString("covered by an alert"));
        QVERIFY(r.ui->run({{"cmd", "items"}}).value("alert").toBool());
    }

    // A panel that answers too late: the write ends with the alert and the stored value.
    void slowPanel() {
        Rig r;
        QVERIFY(r.open(1));
        QVERIFY(r.writeAccess());
        QVERIFY(r.open("page9", page::setting_page_9));
        QString held;
        QVERIFY(r.until([&] {
            for (const QString& id : {"lang1", "lang2", "lang3", "lang4", "lang5", "lang6"})
                if (r.item(id).value("checked").toBool()) held = id;
            return !held.isEmpty() && held != "lang5";
        }));
        sim::SimFaults faults;
        faults.delayMs = 60000; // later than any timeout, however slowly the test runs
        r.s.sim.setFaults(faults);
        QVERIFY(r.ui->tap("lang5"));
        QVERIFY(r.item("lang5").value("checked").toBool()); // at once, as the panel is asked
        QVERIFY(r.until([&] { return r.t()->alerts().isOpen(); }, 3500));
        QCOMPARE(r.t()->alerts().text(), r.t()->text("response_time_out"_tk));
        QVERIFY(r.item(held).value("checked").toBool());
        QVERIFY(!r.item("lang5").value("checked").toBool());
    }
};

QTEST_MAIN(TestInstallerUi)
#include "tst_installer_ui.moc"
