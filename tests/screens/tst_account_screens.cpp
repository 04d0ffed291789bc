#include <QTest>

#include "UiRig.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using vigil::test::UiRig;

class TestAccountScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLanguageStoresTheChoiceAtOnce() {
        UiRig ui;
        QVERIFY(ui.open());
        ui.t.probes({"sign_login"});
        ui.t->start();
        QCOMPARE(ui.page(), QString("firstLanguage"));
        QCOMPARE(RecordFile(ui.t->record().path()).load()->value("myLanguage").toInt(), 1);
        QVERIFY(ui.run({{"cmd", "items"}}).value("items").toArray().size() >= 7);
        QVERIFY(ui.tap("lang4"));
        QCOMPARE(ui.t->state()._l, 4);
        QCOMPARE(RecordFile(ui.t->record().path()).load()->value("myLanguage").toInt(), 4);
        // Every language keeps its own name, whatever the language in use.
        QCOMPARE(ui.text("lang2"), QString("Deutsch"));
        QVERIFY(ui.tap("ok"));
        QCOMPARE(ui.page(), QString("sign_login"));
    }

    void firstLanguageLooksRight_data() {
        QTest::addColumn<int>("language");
        for (int l = 1; l <= 6; ++l) QTest::newRow(qPrintable(QString::number(l))) << l;
    }
    void firstLanguageLooksRight() {
        QFETCH(int, language);
        UiRig ui;
        QVERIFY(ui.open());
        ui.t->start();
        if (language > 1) ui.tap(QStringLiteral("lang%1").arg(language));
        QCOMPARE(ui.t->state()._l, language);
        QVERIFY(!ui.shoot("firstLanguage").isEmpty());
        const QStringList problems = ui.layoutProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    }
};

QTEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
