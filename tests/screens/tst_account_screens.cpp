// The account screens in the real window: driven through the automation door, pictured in every
// language, and checked for clipped or overlapping labels.
#include <QTest>

#include "../sim/tst_sim_account_client.h"
#include "AccountForms.h"
#include "UiRig.h"
#include "sign_login.h"
#include "sign_register.h"

#include <QFontDatabase>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using vigil::test::UiRig;

namespace {

constexpr int kNet = 20000;

// Puts the rig on a screen in a language with data that makes its labels long.
void arrange(UiRig& ui, int language) {
    Record& r = ui.t->record();
    r.myLanguage = language;
    r.myEmail = QStringLiteral("someone.with.a.long.name@household.example.org");
    r.myPassword = QStringLiteral("secret");
    r.myForgetEmail = r.myEmail;
    r.myUser = {{QStringLiteral("demo@vigil.test"), QStringLiteral("demo1234")},
                {r.myEmail, QString()},
                {QStringLiteral("a.very.long.address.for.the.list@subdomain.example.com"),
                 QStringLiteral("x")}};
    ui.t->saveRecord();
}

} // namespace

class TestAccountScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!QFontDatabase::families(QFontDatabase::TraditionalChinese).isEmpty(),
                 "no font for Traditional Chinese: install fonts-wqy-microhei");
    }

    void firstLanguageStoresTheChoiceAtOnce() {
        UiRig ui;
        QVERIFY(ui.open());
        ui.t.probes({page::sign_login});
        ui.t->start();
        QCOMPARE(ui.page(), page::firstLanguage);
        QCOMPARE(RecordFile(ui.t->record().path()).load()->value("myLanguage").toInt(), 1);
        QVERIFY(ui.run({{"cmd", "items"}}).value("items").toArray().size() >= 7);
        QVERIFY(ui.tap("lang4"));
        QCOMPARE(ui.t->state()._l, 4);
        QCOMPARE(RecordFile(ui.t->record().path()).load()->value("myLanguage").toInt(), 4);
        // Every language keeps its own name, whatever the language in use.
        QCOMPARE(ui.text("lang2"), QString("Deutsch"));
        QVERIFY(ui.tap("ok"));
        QCOMPARE(ui.page(), page::sign_login);
    }

    // The language list's Chinese row shows a picture drawn at build time (the first screen then
    // needs no Chinese font): it must look exactly as the row's own text would, in the window.
    void chineseLabelLooksAsItsText() {
        UiRig ui;
        QVERIFY(ui.open());
        ui.t->start();
        QCOMPARE(ui.page(), page::firstLanguage);
        QQuickItem* row = ui.door->item("lang6");
        QVERIFY(row);
        QCOMPARE(ui.text("lang6"), QString("繁體中文"));
        auto grabRow = [&] {
            ui.settle();
            const QRect r =
                row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).toAlignedRect();
            return ui.window->grabWindow().copy(r);
        };
        const QImage picture = grabRow();
        QVERIFY(row->property("textPicture").toUrl().isValid());
        row->setProperty("textPicture", QUrl());
        const QImage text = grabRow();
        QVERIFY(!text.isNull());
        QCOMPARE(picture, text);
    }

    // Every screen of sign-in, start-up and recovery, in every language: a picture each, and no
    // labelled item cut off or lying over another.
    void screensLookRight_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("screen");
        const QStringList screens{"firstLanguage", "theTitle",      "sign_login",
                                  "userChange",    "sign_register", "sign_register_waiting",
                                  "forget",        "newPW_forget",  "sign_login_note"};
        for (int l = 1; l <= 6; ++l)
            for (const QString& s : screens)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(l).arg(s))) << l << s;
    }
    void screensLookRight() {
        QFETCH(int, language);
        QFETCH(QString, screen);
        UiRig ui;
        if (screen == page::theTitle) ui.t.platform.platformName = QStringLiteral("iPhone OS");
        // The language list shows on a first start; the choice is made on it.
        arrange(ui, screen == page::firstLanguage ? 0 : language);
        QVERIFY(ui.open());
        ui.t->start();
        if (screen == page::firstLanguage) QVERIFY(ui.tap(QStringLiteral("lang%1").arg(language)));
        QCOMPARE(ui.t->state()._l, language);
        if (screen == page::firstLanguage) {
            // already there
        } else if (screen == page::theTitle) {
            ui.t.clock.advance(500);
            ui.settle();
            ui.t.clock.advance(1500); // half way through the turn
        } else if (screen == "sign_register_waiting") {
            ui.t->goTo(page::sign_register);
            auto* r = qobject_cast<sign_register*>(ui.t->screens().current());
            r->setEmail("new@vigil.test");
            r->registered(); // nobody answers on this address
            QVERIFY(r->waiting());
        } else if (screen == "sign_login_note") {
            // Back from a password reset: a word of success on a sign-in screen built anew.
            ui.t->goTo("forget");
            ui.t->state().doneNote = ui.t->text("done_password"_tk);
            ui.t->goTo("sign_login");
            QCOMPARE(ui.text("note"), ui.t->text("done_password"_tk));
        } else {
            ui.t->goTo(screen);
        }
        const QString shown = screen == "sign_register_waiting" ? QString("sign_register")
                              : screen == "sign_login_note"     ? QString("sign_login")
                                                                : screen;
        QCOMPARE(ui.page(), shown);
        QVERIFY(!ui.shoot(screen).isEmpty());
        const QStringList problems = ui.layoutProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }

    // A whole page of HTML as the answer: the alert shows a short plain line of it.
    void rawAnswerAlertFits() {
        UiRig ui;
        arrange(ui, 2);
        QVERIFY(ui.open());
        ui.t->start();
        QString page = "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>\n<body>";
        for (int i = 0; i < 200; ++i)
            page += "<p>upstream error <b>" + QString::number(i) + "</b> <img src=x></p>\n";
        ui.t->alertText(account::answerText(page));
        QVERIFY(!ui.shoot("alert_raw_answer").isEmpty());
        auto* text = ui.door->item("alertText");
        QVERIFY(text);
        QVERIFY(text->height() < ui.window->height() * 0.6);
        QVERIFY(!text->property("truncated").toBool());
    }

    void signInFormByTouch() {
        UiRig ui;
        QVERIFY(ui.open());
        ui.t->record().myLanguage = 1;
        ui.t->saveRecord();
        ui.t->start();
        QCOMPARE(ui.page(), page::sign_login);
        // What the start-up benchmark waits for: a frame drawn with the first screen in it.
        QCOMPARE(ui.run({{"cmd", "frame"}}).value("page").toString(), page::sign_login);
        QVERIFY(!ui.run({{"cmd", "items"}}).value("items").toArray().isEmpty());
        ui.type("email", "demo@vigil");
        // 25 characters typed: the field keeps 20, masked for the door too.
        const QString shown = ui.type("password", "abcdefghijklmnopqrstuvwxy");
        auto* s = qobject_cast<sign_login*>(ui.t->screens().current());
        QCOMPARE(s->password(), QString("abcdefghijklmnopqrst"));
        QCOMPARE(shown.size(), 20);
        QVERIFY(!shown.contains('a'));
        // The box flips by its own touch area and by its label.
        auto checked = [&] {
            for (const QJsonValue v : ui.run({{"cmd", "items"}}).value("items").toArray())
                if (v["id"] == "savePW") return v["checked"].toBool();
            return false;
        };
        QVERIFY(!checked());
        QVERIFY(ui.tap("savePW"));
        QVERIFY(checked());
        QVERIFY(ui.tap("savePWLabel"));
        QVERIFY(!checked());
        // Only one saved account so far: no way to the list.
        QVERIFY(!ui.door->item("accounts")->isVisible());
        QVERIFY(ui.tap("signIn"));
        QCOMPARE(ui.t->alerts().text(), ui.t->text("email_format_wrong"_tk));
        QVERIFY(ui.run({{"cmd", "answer"}, {"button", 0}}).value("ok").toBool());
        QCOMPARE(ui.text("forget"), ui.t->text("forget_title"_tk) + "?");
        QCOMPARE(ui.text("version"), QString("v1.05"));
        QVERIFY(ui.tap("register"));
        QCOMPARE(ui.page(), page::sign_register);
        ui.settle();
        QVERIFY(ui.tap("login"));
        QCOMPARE(ui.page(), page::sign_login);
        ui.settle();
        QVERIFY(ui.tap("forget"));
        QCOMPARE(ui.page(), page::forget);
        ui.settle();
        QVERIFY(ui.tap("back"));
        QCOMPARE(ui.page(), page::sign_login);
    }

    void savedAccountsByTouch() {
        UiRig ui;
        arrange(ui, 1);
        QVERIFY(ui.open());
        ui.t->start();
        QVERIFY(ui.tap("accounts"));
        QCOMPARE(ui.page(), page::userChange);
        ui.settle();
        QVERIFY(ui.tap("remove3"));
        QCOMPARE(ui.t->alerts().text(), ui.t->text("r_u_sure"_tk));
        QVERIFY(ui.run({{"cmd", "answer"}, {"button", 0}}).value("ok").toBool());
        QCOMPARE(ui.t->record().myUser.size(), 2);
        QTRY_VERIFY(!ui.door->item("row3"));
        QVERIFY(ui.tap("row1"));
        QCOMPARE(ui.page(), page::sign_login);
        ui.settle();
        QCOMPARE(ui.text("email"), QString("demo@vigil.test"));
    }

    // The real shell with the simulator: first start, language, sign-in, on to the main menu.
    void firstStartToMainMenu() {
        static simtest::SeededData seed;
        QVERIFY(seed.make());
        simtest::Fixture service;
        QVERIFY(service.start(seed));
        UiRig ui(service.sim.relayPort(), QUrl(service.api()), QUrl(service.web()));
        QVERIFY(ui.open());
        ui.t->start();
        QCOMPARE(ui.page(), page::firstLanguage);
        QVERIFY(ui.tap("lang6"));
        QVERIFY(ui.tap("ok"));
        QCOMPARE(ui.page(), page::sign_login);
        ui.settle();
        QCOMPARE(ui.text("signIn"), ui.t->texts().text("sign_in"_tk, 6));
        ui.type("email", "demo@vigil.test");
        ui.type("password", "demo1234");
        QVERIFY(ui.tap("signIn"));
        QTRY_COMPARE_WITH_TIMEOUT(ui.page(), page::mainMenu, kNet);
        QCOMPARE(ui.t->state()._myStatus, QString("master"));
        const QJsonObject state = ui.run({{"cmd", "state"}}).value("state").toObject();
        QCOMPARE(state.value("_myDeviceType").toString(), QString("PN7214"));
        QVERIFY(!QJsonDocument(state).toJson().contains("demo1234"));
    }
};

QTEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
