// Every screen in every window it is made for, in English and in German (the longest words):
// nothing cut, outside the window or over something else, every text readable, every touch
// target large enough, and a screen taller than the window scrolls. Pictures of each go to
// VIGIL_TEST_OUTPUT/screens/<language>/<screen>@<width>x<height>.png.
#include <QTest>

#include "InstallerUi.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

class TestSizes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(seed()); }

    // VIGIL_UI_LANGUAGES="es,fr,it,zh-Hant" walks those languages instead (a look at the others
    // while working on a view; the suite keeps to the two that take the most room).
    void everyScreenFitsEverySize_data() {
        QTest::addColumn<int>("language");
        const QStringList codes{"en", "de", "es", "fr", "it", "zh-Hant"};
        const QString asked = qEnvironmentVariable("VIGIL_UI_LANGUAGES", QStringLiteral("en,de"));
        for (const QString& code : asked.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int language = codes.indexOf(code.trimmed()) + 1;
            if (language == 0) QFAIL(qPrintable("no language " + code));
            QTest::newRow(qPrintable(code)) << language;
        }
    }
    // Opened as the installer with write access, so that the installer's screens show what
    // they are for; the screens reached only through another stand where they move on to.
    void everyScreenFitsEverySize() {
        QFETCH(int, language);
        InstallerUi r;
        QVERIFY(r.open(language));
        QVERIFY(r.writeAccess());
        QStringList problems;
        int checked = 0;
        for (const QString& name : r.t()->screens().names()) {
            r.t()->goTo(name);
            r.until([&] { return !r.t()->busy().isVisible(); }, 2000);
            r.ui->settle();
            const QString page = r.ui->page();
            for (const QString& p : r.ui->layoutProblemsAtEverySize([&](QSize size) {
                     if (r.ui->shoot(page + QLatin1Char('@') + UiRig::sizeName(size)).isEmpty())
                         problems << page + ": no picture at " + UiRig::sizeName(size);
                 }))
                problems << page + " " + p;
            ++checked;
            while (r.t()->alerts().isOpen())
                r.ui->run({{"cmd", "answer"}, {"button", 0}});
        }
        QVERIFY(checked >= 40);
        // Every one of them: there may be more than a failure's message holds.
        for (const QString& p : problems)
            qWarning().noquote() << p;
        QVERIFY2(problems.isEmpty(), qPrintable(QString::number(problems.size()) + " problems"));
    }
};

QTEST_MAIN(TestSizes)
#include "tst_sizes.moc"
