/*
 * Drives the device screens through a real Quick window while a simulator plays the service. A
 * test opens its own Rig, signs in as a demo, member or new user, goes to a page, then taps, types
 * and looks up items by name. The app's clock moves only when a test advances it or waits through
 * a helper, so each wait must match what the page is doing: timed steps need an advance, while
 * replies and picture decoding need a condition to poll. The seed in initTestCase has to succeed
 * before the rest can run. Commands sent through the automation door end in the same scanner
 * object that the page opens.
 */
#include <QTest>

#include "PicturePicker.h"
#include "QrPictures.h"
#include "ScannerDoor.h"
#include "SimFixture.h"
#include "SimUi.h"
#include "UiRig.h"
#include "device_page_2.h"
#include "device_page_3.h"
#include "device_page_5.h"

#include <QJsonArray>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin must be named in the program, or the linker can drop it and its
// types are not found when the QML loads.
Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

// The same id is typed by hand, drawn as a QR picture and finally expected in _myDeviceID, so
// these three ways of binding can be compared.
const QString kOffice = QStringLiteral("01D1B2C3D4E5F604");

struct Rig : SimUi {
    bool open(int language) {
        // Stopping here on failure matters: the next line dereferences the door and the app, which
        // are used only after a successful start.
        if (!start(language, {page::sign_login, page::mainMenu})) return false;
        addScannerCommands(*ui->door, *ui->t);
        return true;
    }
};

// How each screen is reached and what it must name for the automation door.
struct ScreenCase {
    // Either a real page name or a made-up one such as device_menu_new, which
    // everyScreenLooksRight turns into the page to open. It is also the name given to the picture,
    // so variants of one page need different values.
    QString screen;
    QString email, password;
    // The least that must be visible. Further names on the screen do not fail the test, so a
    // control that should be hidden is not caught by this list.
    QStringList named;
};

QList<ScreenCase> screenCases() {
    // Shared by the three code pages, which differ in their page name but must offer the same
    // controls.
    const QStringList code{"back", "current", "new", "confirm", "ok"};
    return {
        {page::device_menu,
         "demo@vigil.test",
         "demo1234",
         {"back", "row1", "row2", "row3", "row4", "row5", "row7", "unbind"}},
        {"device_menu_new", "new@vigil.test", "new12345", {"row2", "row6"}},
        {page::device_page_1, "demo@vigil.test", "demo1234", {"back", "row1", "row2", "row3"}},
        {page::device_page_1_1, "demo@vigil.test", "demo1234", code},
        {page::device_page_1_2, "demo@vigil.test", "demo1234", code},
        {page::device_page_1_3, "demo@vigil.test", "demo1234", code},
        {page::device_page_2, "demo@vigil.test", "demo1234", {"back", "qr"}},
        {"device_page_2_join", "new@vigil.test", "new12345", {"back", "scan"}},
        {"device_page_2_scanner", "new@vigil.test", "new12345", {"scanFile", "scanCancel"}},
        {page::device_page_3,
         "demo@vigil.test",
         "demo1234",
         {"back", "row1", "row2", "row3", "row4", "row5", "row6", "remove2"}},
        {page::device_page_5,
         "member@vigil.test",
         "member1234",
         {"back", "current", "latest", "store", "device", "firmware", "hardware"}},
        {page::device_page_6, "new@vigil.test", "new12345", {"back", "deviceId", "ok", "scan"}},
        {page::device_page_7,
         "member@vigil.test",
         "member1234",
         {"back", "lang1", "lang2", "lang3", "lang4", "lang5", "lang6"}},
        {page::password_check, "member@vigil.test", "member1234", {"back", "password", "ok"}},
    };
}

} // namespace

class TestDeviceUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(seed()); }

    void everyScreenLooksRight_data() {
        QTest::addColumn<int>("language");
        // Rows carry an index into screenCases() instead of the struct, which would need to be a
        // registered meta type to be a column. 14 cases in 6 languages give 84 rows.
        QTest::addColumn<int>("index");
        const QList<ScreenCase> cases = screenCases();
        for (int l = 1; l <= 6; ++l)
            for (int i = 0; i < cases.size(); ++i)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(cases[i].screen).arg(l)))
                    << l << i;
    }
    void everyScreenLooksRight() {
        QFETCH(int, language);
        QFETCH(int, index);
        // The list is built afresh here, so the index is right only because screenCases() returns
        // the same order on each call.
        const ScreenCase c = screenCases()[index];
        Rig r;
        QVERIFY(r.open(language));
        QVERIFY(signIn(r.t(), c.email, c.password));
        QVERIFY(vigil::test::quiet(*r.t()));
        r.t().advance(300);
        // Turns case names into pages: device_menu_new opens device_menu, and device_page_2_join
        // and device_page_2_scanner both open device_page_2. What those variants show then depends
        // on the signed-in user and the waits below.
        const QString name = c.screen == "device_menu_new"          ? QString("device_menu")
                             : c.screen.startsWith("device_page_2") ? QString("device_page_2")
                                                                    : c.screen;
        r.t()->goTo(name);
        // Both halves are needed. The join and scanner variants also have this page name, but they
        // sign in a user without a panel, and the wait for a QR picture is meant for the plain
        // case alone.
        if (name == page::device_page_2 && c.screen == page::device_page_2) {
            auto* page = qobject_cast<device_page_2*>(r.t()->screens().current());
            QVERIFY(settled([&] { return !page->qrPicture().isEmpty(); }));
        } else if (c.screen == "device_page_2_scanner") {
            // The scanner opens after a delay on the app's clock, so without this step the check
            // on the next line would come too early.
            r.t().clock.advance(500);
            QVERIFY(r.t()->scanner().isOpen());
        } else if (name == page::device_page_3) {
            auto* page = qobject_cast<device_page_3*>(r.t()->screens().current());
            // The rows arrive after the page is shown. Checking names before that would report
            // row1 to row6 as missing.
            QVERIFY(settled([&] { return !page->rowList().isEmpty(); }));
        } else if (name == page::device_page_5) {
            auto* page = qobject_cast<device_page_5*>(r.t()->screens().current());
            // Waits for the placeholder to be replaced, so that the picture and the layout check
            // see the real text with its real width.
            QVERIFY(r.until([&] { return page->device() != "Loading..."; }, 900));
        }
        r.ui->settle(900); // the picture fades in
        const QStringList names = r.visibleNames();
        // Reports the first missing name together with the names that were visible, which tells a
        // wrong page from a single lost control.
        for (const QString& n : c.named)
            QVERIFY2(names.contains(n), qPrintable(n + " missing from " + names.join(",")));
        QVERIFY(!r.ui->shoot(c.screen).isEmpty());
        // Runs for every language row, since a longer translation can break a layout that fits in
        // another language.
        const QStringList problems = r.ui->layoutProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }

    void bindOverlayPicture() {
        Rig r;
        QVERIFY(r.open(1));
        QVERIFY(signIn(r.t(), "new@vigil.test", "new12345"));
        r.t()->goTo(page::device_page_6);
        sim::SimFaults faults;
        // Set after signing in, so only the later requests are slow. With 3000 ms per answer, the
        // 300 ms settle after the tap still falls while the bind is under way.
        faults.httpSlowMs = 3000;
        r.s.sim.setFaults(faults);
        QVERIFY(r.ui->type("deviceId", kOffice) == kOffice);
        QVERIFY(r.ui->tap("ok"));
        r.ui->settle(300);
        // The overlay takes every touch: the back control does nothing.
        QVERIFY(r.ui->tap("back"));
        // A successful tap on "back" only says that the touch was delivered. The unchanged page is
        // the proof that the overlay swallowed it.
        QCOMPARE(r.ui->page(), page::device_page_6);
        QVERIFY(!r.ui->shoot("device_page_6_busy").isEmpty());
        // The limit of 8000 ms leaves room for the 3000 ms delay and any follow-up request before
        // the menu appears.
        QVERIFY(settled([&] { return r.ui->page() == page::device_menu; }, 8000));
    }

    void scannerCommandsOfTheDoor() {
        Rig r;
        QVERIFY(r.open(1));
        QVERIFY(signIn(r.t(), "new@vigil.test", "new12345"));
        r.t()->goTo(page::device_page_6);
        // A picture of the panel's label, read as the scanner would.
        QTemporaryDir dir;
        const QString label = dir.filePath("label.png");
        QVERIFY(qrPicture(kOffice.toLatin1()).save(label));
        // With the scanner closed, the command still decodes the picture and returns its text, but
        // "reported" is false and nothing gets bound.
        QJsonObject answer = r.ui->run({{"cmd", "scanfile"}, {"path", label}});
        QCOMPARE(answer.value("text").toString(), kOffice);
        QCOMPARE(answer.value("reported").toBool(), false); // nobody was scanning
        answer = r.ui->run({{"cmd", "scanfile"}, {"path", dir.filePath("none.png")}});
        QCOMPARE(answer.value("ok").toBool(), false);
        // A picture file that ends before its picture does.
        const QString cut = dir.filePath("cut.png");
        QFile whole(label);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile part(cut);
        QVERIFY(part.open(QIODevice::WriteOnly));
        // Dropping the last 100 bytes keeps the PNG header, so the file exists and looks like a
        // picture until it is decoded. That separates this error from the missing file above.
        part.write(whole.readAll().chopped(100));
        // Closing flushes the buffered bytes to disk before the command opens the file by its
        // path.
        part.close();
        answer = r.ui->run({{"cmd", "scanfile"}, {"path", cut}});
        QCOMPARE(answer.value("error").toString(), cut + ": not a picture");
        // With "ms" at 0 the command fails at once when no scanner is open. Left out, as in
        // scanCommandWaitsForTheScanner, it waits for one.
        answer = r.ui->run({{"cmd", "scan"}, {"text", "X"}, {"ms", 0}});
        QCOMPARE(answer.value("error").toString(), QString("the scanner is not open"));

        // The scanner's view is made when it is first asked for, not with every visit.
        QVERIFY(!r.ui->window->findChild<QQuickItem*>("scanFile"));
        QVERIFY(r.ui->tap("scan"));
        QVERIFY(r.t()->scanner().isOpen());
        QVERIFY(r.visibleNames().contains("scanFile"));
        QVERIFY(!r.visibleNames().contains("deviceId")); // the scanner covers the screen
        // The same picture as before, now with the scanner open: the code is reported to the page,
        // the scanner closes and the binding goes through to the menu.
        answer = r.ui->run({{"cmd", "scanfile"}, {"path", label}});
        QCOMPARE(answer.value("reported").toBool(), true);
        QVERIFY(!r.t()->scanner().isOpen());
        QVERIFY(r.until([&] { return r.ui->page() == page::device_menu; }));
        QCOMPARE(r.t()->state()._myDeviceID, kOffice);
        QCOMPARE(r.t()->state()._myStatus, QString("master"));
    }

    void scanCommandWaitsForTheScanner() {
        Rig r;
        QVERIFY(r.open(1));
        QVERIFY(signIn(r.t(), "new@vigil.test", "new12345"));
        r.t()->goTo(page::device_page_2);
        bool done = false;
        QJsonObject answer;
        // Uses handle with a callback instead of run, because the answer must stay open while the
        // test moves the clock.
        r.ui->door->handle({{"cmd", "scan"}, {"text", "not an invitation"}},
                           [&](const QJsonObject& a) {
                               answer = a;
                               done = true;
                           });
        QVERIFY(!done);
        r.t().clock.advance(500); // the scanner opens by itself for a user without a panel
        QVERIFY(settled([&] { return done; }));
        // "ok" means that the text was handed to the scanner, not that the page liked it. The
        // refusal shows up as the alert checked next, and the page stays.
        QCOMPARE(answer.value("ok").toBool(), true);
        QVERIFY(r.until([&] { return r.t()->alerts().isOpen(); }));
        QCOMPARE(r.ui->page(), page::device_page_2);
        // The cancel button closes the scanner without a code.
        QVERIFY(r.t()->alerts().answer(0));
        QVERIFY(r.ui->tap("scan"));
        QVERIFY(r.t()->scanner().isOpen());
        QVERIFY(r.ui->tap("scanCancel"));
        QVERIFY(!r.t()->scanner().isOpen());
    }

    void withoutACameraAPictureIsPicked() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("labels"));
        // A readable picture without a code. The prefixes a_ and b_ fix the order in the picker,
        // so pick1 is this one and pick2 the label.
        QImage blank(300, 300, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(blank.save(dir.filePath("labels/a_blank.png")));
        QVERIFY(qrPicture(kOffice.toLatin1()).save(dir.filePath("labels/b_panel.png")));
        // An empty file that the picker must leave out, which is why two entries are expected
        // below and not three.
        QFile(dir.filePath("labels/notes.txt")).open(QIODevice::WriteOnly);

        Rig r;
        QVERIFY(r.open(6));
        QVERIFY(signIn(r.t(), "new@vigil.test", "new12345"));
        r.t()->goTo(page::device_page_6);
        r.ui->settle();
        QVERIFY(r.ui->tap("scan"));
        QVERIFY(r.visibleNames().contains("scanNoCamera"));
        auto* picker = r.ui->window->findChild<PicturePicker*>();
        QVERIFY(picker);
        QVERIFY(r.ui->tap("scanFile"));
        QVERIFY(picker->shown());
        picker->open(dir.path()); // where this test keeps its pictures
        r.ui->settle();
        QCOMPARE(r.ui->text("pick1"), QString("labels/"));
        QVERIFY(r.ui->tap("pick1"));
        r.ui->settle();
        // Pictures only, folders first, by name.
        QCOMPARE(picker->entryList().size(), 2);
        QCOMPARE(r.ui->text("pick1"), QString("a_blank.png"));
        QVERIFY(!r.ui->shoot("device_page_6_pick_picture").isEmpty());
        QVERIFY(r.ui->tap("pick1"));
        // A picture without a code sets this flag but leaves the scanner open, so the user can
        // pick another one, as the test does next.
        QVERIFY(settled([&] { return r.t()->scanner().pictureFailed(); }));
        QVERIFY(r.t()->scanner().isOpen());
        r.ui->settle();
        QVERIFY(r.visibleNames().contains("scanFailed"));
        QVERIFY(!r.ui->shoot("device_page_6_no_code").isEmpty());
        QVERIFY(r.ui->tap("scanFile"));
        picker->open(dir.filePath("labels"));
        r.ui->settle();
        QVERIFY(r.ui->tap("pick2"));
        QVERIFY(settled([&] { return !r.t()->scanner().isOpen(); }));
        QVERIFY(r.until([&] { return r.ui->page() == page::device_menu; }));
        QCOMPARE(r.t()->state()._myDeviceID, kOffice);
    }
};

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDeviceUi)
#include "tst_device_ui.moc"
