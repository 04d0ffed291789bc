/*
 * Walks the setting sheet through one full cycle per language (1, 2 and 6): read, sheet, file
 * load, preview, report and sheet again. At each stage it waits for the screen's phase, lets the
 * window settle, then hands look() the item names expected there and fails with the joined list of
 * problems. The stages build on one another, so a failed check ends the run for that language.
 */
#include <QTest>

#include "InstallerUi.h"
#include "SaverDoor.h"
#include "SheetFile.h"
#include "setting_sheet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

// The programming sheet as a person sees and touches it: the read, the sheet, the open dialog,
// the preview and the report, in English, German and Chinese.
class TestSheetUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(seed()); }

    void sheetLooksRight_data() {
        QTest::addColumn<int>("language");
        for (const int l : {1, 2, 6})
            QTest::addRow("%d", l) << l;
    }
    void sheetLooksRight() {
        QFETCH(int, language);
        InstallerUi r;
        QVERIFY(r.open(language));
        addSaverCommands(*r.ui->door, *r.t());
        QVERIFY(r.writeAccess());
        r.ui->settle();
        QVERIFY(r.ui->tap("sheet"));
        QVERIFY(r.until([&] { return r.ui->page() == "setting_sheet"; }, 1000));
        auto* s = qobject_cast<setting_sheet*>(r.t()->screens().current());
        QCOMPARE(s->phase(), QString("reading"));
        QStringList problems = r.look("setting_sheet_reading", {"sheetProgress"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        // The expected text is built from the screen's own counters, so the check holds however
        // far the read has come.
        QCOMPARE(r.ui->text("sheetProgress"),
                 r.t()->text("sheet_reading"_tk).arg(s->progressDone()).arg(s->progressTotal()));

        QVERIFY(r.until([&] { return s->phase() == "sheet"; }, 10000));
        r.ui->settle();
        problems =
            r.look("setting_sheet", {"sheetSave", "sheetLoad", "sheetApply", "sheet_delay.exit"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        // Nothing has been applied yet, so there must be no undo; the end of the test expects it
        // after the apply.
        QVERIFY(!r.visibleNames().contains("sheetUndo"));

        // A sheet that changes the exit delay and the chime, loaded through the open dialog.
        sheet::Sheet wanted = *s->current();
        wanted.panelName = QStringLiteral("<b>Office</b>");
        wanted.values.insert("delay.exit", 45);
        // Inverting the value that was read makes this a change whatever the panel held. The fixed
        // 45 above is a change only while the exit delay read from the panel is something else.
        wanted.values.insert("option.chime", !wanted.values.value("option.chime").toBool());
        QTemporaryDir dir;
        const QString path = dir.filePath("office.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(sheet::toJson(wanted)) > 0);
        // Closing writes out the buffered bytes, which must be on disk before the app opens the
        // file by its path.
        f.close();
        QVERIFY(r.ui->tap("sheetLoad"));
        r.ui->settle();
        problems = r.look("setting_sheet_open", {"openName", "openOk", "openCancel"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        // A path that does not exist goes first: the command answers with ok false and openError
        // names the path. The good path follows without another tap on sheetLoad.
        QJsonObject answer = r.ui->run({{"cmd", "openfile"}, {"path", dir.filePath("none.json")}});
        QCOMPARE(answer.value("ok").toBool(), false);
        r.ui->settle();
        QVERIFY(r.ui->text("openError").contains(dir.filePath("none.json")));
        answer = r.ui->run({{"cmd", "openfile"}, {"path", path}});
        QCOMPARE(answer.value("path").toString(), path);
        r.ui->settle();
        // The file's panel name is shown as it is written, never as markup.
        QVERIFY(r.ui->text("sheetLoaded").contains("<b>Office</b>"));
        problems = r.look("setting_sheet_loaded", {"sheetLoaded", "sheetApply"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));

        QVERIFY(r.ui->tap("sheetApply"));
        QVERIFY(r.until([&] { return s->phase() == "preview"; }, 10000));
        r.ui->settle();
        problems = r.look("setting_sheet_preview", {"sheetConfirm", "sheetCancel",
                                                    "change_delay.exit", "change_option.chime"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        QVERIFY(r.ui->tap("sheetConfirm"));
        // The confirmed changes are written in this phase change, hence the same long limit as for
        // the read.
        QVERIFY(r.until([&] { return s->phase() == "report"; }, 10000));
        r.ui->settle();
        problems = r.look("setting_sheet_report", {"sheetDone", "sheetHeading"});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        QCOMPARE(r.ui->text("sheetHeading"), s->reportSummary());
        QVERIFY(r.ui->tap("sheetDone"));
        QVERIFY(r.until([&] { return s->phase() == "sheet"; }, 10000));
        r.ui->settle();
        QVERIFY(r.visibleNames().contains("sheetUndo"));
    }
};

QTEST_MAIN(TestSheetUi)
#include "tst_sheet_ui.moc"
