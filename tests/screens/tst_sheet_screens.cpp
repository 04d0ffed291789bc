// The programming sheet's screen without a window: the read pass, "not read", the file's faults,
// the preview, the writes and their report, and the undo, against a played relay where the test
// decides what the panel says and against the simulator's real panels where it must hold.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "InstallerRig.h"
#include "PanelEmulator.h"
#include "RelayServer.h"
#include "SimFixture.h"
#include "setting_sheet.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;
using namespace vigil::test;

namespace {

// The read questions of a family, in order.
QStringList questionsOf(const QString& family) {
    QStringList out;
    for (const sheet::ReadStep& s : sheet::readPlan(family))
        out << s.question;
    return out;
}

// A file of the sheet's format, in a folder of its own.
struct SheetFileOnDisk {
    QTemporaryDir dir;
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("sheet.json")) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
        return f.fileName();
    }
    QString write(const sheet::Sheet& s) { return write(sheet::toJson(s)); }
};

sheet::Sheet sheetOf(const QString& family, QMap<QString, QJsonValue> values) {
    return {family, QStringLiteral("Home"), QStringLiteral("01A1B2C3D4E5F601"),
            QDateTime(QDate(2027, 1, 4), QTime(9, 30), Qt::UTC), std::move(values)};
}

// The sheet screen of a master on a relay the test plays: nothing answers unless the test does.
struct Played : InstallerRig {
    explicit Played(const QString& status = QStringLiteral("master"), int onlyRead = 0)
        : InstallerRig({.status = status,
                        .onlyRead = onlyRead,
                        .probes = {page::mainMenu, page::setting_menu}}) {
        if (onlyRead == 0) grant();
    }
    setting_sheet* open() {
        t->goTo(page::setting_sheet);
        return screen<setting_sheet>();
    }
    // Lets each read question run out, answering none.
    bool readNothing(setting_sheet* s) {
        return until([&] { return s->phase() == "sheet"; }, 60000);
    }
};

// The demo master on the simulator, with the installer code given.
struct OnSim {
    Sim s;
    std::unique_ptr<TestApp> t;
    bool open(const QString& email = QStringLiteral("demo@vigil.test"),
              const QString& password = QStringLiteral("demo1234")) {
        if (!s.start()) return false;
        t = std::make_unique<TestApp>(s.relay(), s.api(), s.web());
        t->build();
        registerScreens((*t)->screens());
        if (!signIn(*t, email, password)) return false;
        (*t)->goTo(page::code_check);
        QMetaObject::invokeMethod((*t)->screens().current(), "ok", Q_ARG(QString, "1234"));
        if (!until(*t, [&] { return (*t)->state()._myOnlyRead == 0; })) return false;
        (*t)->goTo(page::setting_sheet);
        return read();
    }
    setting_sheet* screen() const {
        return qobject_cast<setting_sheet*>((*t)->screens().current());
    }
    bool read() {
        return until(
            *t, [&] { return screen() && screen()->phase() == "sheet"; }, 10000);
    }
    // What the panel itself holds, decoded as the app decodes it: its own reports.
    sheet::Sheet held() {
        const sim::PanelEmulator* p = s.sim.relay()->panel((*t)->state()._myDeviceID);
        const QString head = (*t)->state()._myDeviceID + (*t)->state()._myID;
        const QHash<QString, QString> reports{
            {snapshot::zones, head + p->sensorReport()},
            {snapshot::actions, head + p->actionReport()},
            {snapshot::delays, head + p->delaysReport()},
            {snapshot::options, head + p->optionsReport()},
            {snapshot::phones, head + p->phonesReport()},
            {snapshot::contacts, head + p->contactsReport()},
        };
        return sheet::read((*t)->state()._myDeviceType, {}, {}, {},
                           [&](const QString& m) -> std::optional<QString> {
                               if (!reports.contains(m)) return std::nullopt;
                               return reports.value(m);
                           });
    }
    // Loads a file through the picker, as the open dialog does.
    void load(const QString& path) {
        screen()->load();
        QVERIFY((*t)->picker().isOpen());
        QVERIFY((*t)->picker().openFrom(path));
    }
    bool toPhase(const QString& phase, qint64 ms = 20000) {
        return until(
            *t, [&] { return screen()->phase() == phase; }, ms);
    }
};

// The settings of `values` that the panel's own reports say.
QMap<QString, QJsonValue> reported(const sheet::Sheet& held, const QStringList& names) {
    QMap<QString, QJsonValue> out;
    for (const QString& n : names)
        if (held.values.contains(n)) out.insert(n, held.values.value(n));
    return out;
}

} // namespace

class TestSheetScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(seed()); }

    // The open dialog reads only a plain file it can name, and never more than asked and a byte;
    // a place that gives no file leaves it open with the reason.
    void pickerReadsPlainFilesOnly_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("problem");
        QTest::newRow("no name") << "  " << int(FilePicker::NoName);
        QTest::newRow("a folder") << "DIR" << int(FilePicker::IsFolder);
        QTest::newRow("no such file") << "DIR/none.json" << int(FilePicker::NoFile);
        QTest::newRow("a device") << "/dev/zero" << int(FilePicker::NoFile);
        QTest::newRow("unreadable") << "DIR/locked.json" << int(FilePicker::NotRead);
    }
    void pickerReadsPlainFilesOnly() {
        QFETCH(QString, where);
        QFETCH(int, problem);
        SheetFileOnDisk disk;
        const QString locked = disk.write("{}", "locked.json");
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        if (problem == FilePicker::NotRead && QFile(locked).open(QIODevice::ReadOnly))
            QSKIP("this user reads every file");
        FilePicker picker;
        int calls = 0;
        QByteArray got;
        picker.request(
            4,
            [&](FilePicker::Outcome o, const QString&, const QByteArray& data) {
                ++calls;
                if (o == FilePicker::Outcome::Opened) got = data;
            },
            nullptr);
        QVERIFY(!picker.openFrom(where.replace("DIR", disk.dir.path())));
        QCOMPARE(picker.problem(), problem);
        QVERIFY(picker.isOpen());
        QCOMPARE(calls, 0);
        // A file larger than the limit comes as the limit and one byte: enough to refuse it.
        QVERIFY(picker.openFrom(QUrl::fromLocalFile(disk.write("0123456789")).toString()));
        QCOMPARE(got, QByteArray("01234"));
        QCOMPARE(calls, 1);
        QVERIFY(!picker.isOpen());
    }

    void pickerClosesWithItsScreen() {
        FilePicker picker;
        int calls = 0;
        auto* owner = new QObject;
        picker.request(
            10, [&](FilePicker::Outcome, const QString&, const QByteArray&) { ++calls; }, owner);
        QVERIFY(picker.isOpen());
        delete owner;
        QVERIFY(!picker.isOpen());
        QCOMPARE(calls, 0);
        // A second request replaces the first, which hears that it was given up.
        QList<FilePicker::Outcome> outcomes;
        picker.request(
            10, [&](FilePicker::Outcome o, const QString&, const QByteArray&) { outcomes << o; },
            nullptr);
        picker.request(
            10, [&](FilePicker::Outcome o, const QString&, const QByteArray&) { outcomes << o; },
            nullptr);
        picker.cancel();
        QCOMPARE(outcomes, (QList<FilePicker::Outcome>{FilePicker::Outcome::Cancelled,
                                                       FilePicker::Outcome::Cancelled}));
    }

    // The questions go one after another, each once the last one's answer came or ran out; the
    // progress counts them; a group that did not answer is not read, even where the store holds
    // an older answer of the same panel.
    void readsOneAfterAnotherAndShowsNotRead() {
        Played in;
        // An answer from before the sheet: not this read's.
        in.t->storeSnapshot(snapshot::language, kHome + kMe + "780103");
        const int n = in.mark();
        setting_sheet* s = in.open();
        QVERIFY(s);
        QStringList progress;
        connect(s, &setting_sheet::changed, s, [&] {
            if (progress.value(progress.size() - 1) != s->progressText())
                progress << s->progressText();
        });
        const QStringList questions = questionsOf("PN7214");
        s->readAgain(); // not while a read runs
        QCOMPARE(in.sentSince(n), QStringList{questions.first()});
        QCOMPARE(s->phase(), QString("reading"));
        QCOMPARE(s->progressText(), in.t->text("sheet_reading"_tk).arg(0).arg(questions.size()));
        QStringList asked{questions.first()};
        // Sensor types and actions run out; the delays come.
        for (int k = 1; k < questions.size(); ++k) {
            const int before = in.mark();
            if (questions.at(k - 1) == QLatin1String("810103")) in.answer("01031E14B4");
            QVERIFY(in.until([&] { return in.sentSince(before).size() == 1; }, 4000));
            asked << in.sentSince(before);
        }
        QCOMPARE(asked, questions);
        QVERIFY(in.until([&] { return s->phase() == "sheet"; }, 4000));
        QCOMPARE(progress.last(), QString());
        QCOMPARE(progress.value(progress.size() - 2),
                 in.t->text("sheet_reading"_tk).arg(questions.size()).arg(questions.size()));

        const sheet::Sheet& read = *s->current();
        QCOMPARE(read.values.value("delay.exit"), QJsonValue(30));
        QCOMPARE(read.values.value("delay.alarm"), QJsonValue(180));
        QVERIFY(!read.values.contains("language"));
        QVERIFY(!read.values.contains("option.speaker"));
        // The view's rows say so, and show the time only for a group that came.
        int notRead = 0;
        for (const QVariant& g : s->groups()) {
            const QVariantMap group = g.toMap();
            for (const QVariant& r : group.value("rows").toList()) {
                const QVariantMap row = r.toMap();
                const bool came = row.value("name").toString().startsWith("delay.");
                QCOMPARE(row.value("read").toBool(), came);
                if (!came) {
                    QCOMPARE(row.value("value").toString(), in.t->text("not_read_yet"_tk));
                    ++notRead;
                }
            }
            QCOMPARE(group.value("readAt").toString() == in.t->text("not_read_yet"_tk),
                     group.value("title").toString() != in.t->text("setting_menu_list_2"_tk));
        }
        QVERIFY(notRead > 10);
    }

    // A file that is not a sheet for this panel is refused with its first fault named, and
    // nothing goes to the panel.
    void refusesBadFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("named");
        const QByteArray good = sheet::toJson(sheetOf("PN7214", {{"delay.exit", 45}}));
        QByteArray large = good;
        large.append(QByteArray(sheet::kMaxFileBytes, ' '));
        QTest::newRow("not JSON") << QByteArray("{\"format\": ") << QString();
        QTest::newRow("the other family")
            << sheet::toJson(sheetOf("RL940", {{"delay.exit", 45}})) << QString("RL940");
        QTest::newRow("out of range")
            << sheet::toJson(sheetOf("PN7214", {{"delay.exit", 45}})).replace("45", "999")
            << QString("delay.exit");
        QTest::newRow("larger than 1 MiB") << large << QString("1 MiB");
        QTest::newRow("a code") << QByteArray(good).replace("\"delay.exit\"", "\"installerCode\"")
                                << QString("installerCode");
    }
    void refusesBadFiles() {
        QFETCH(QByteArray, file);
        QFETCH(QString, named);
        Played in;
        setting_sheet* s = in.open();
        QVERIFY(in.readNothing(s));
        SheetFileOnDisk disk;
        const QString path = disk.write(file);
        const int n = in.mark();
        s->load();
        QVERIFY(in.t->picker().openFrom(path));
        QVERIFY(in.alert().startsWith(in.t->text("sheet_not_loaded"_tk)));
        QVERIFY2(in.alert().contains(named), qPrintable(in.alert()));
        in.dismiss();
        QCOMPARE(s->loadedText(), QString());
        QVERIFY(!s->canApply());
        s->apply();
        QCOMPARE(in.sentSince(n), QStringList());
    }

    // Read-only access and a member never write: the rules of the other settings screens.
    void refusesWithoutWriteAccess_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("onlyRead");
        QTest::addColumn<QString>("alert");
        QTest::newRow("master, read-only") << "master" << 1 << "read_only";
        QTest::newRow("member") << "member" << 1 << "master_only";
    }
    void refusesWithoutWriteAccess() {
        QFETCH(QString, status);
        QFETCH(int, onlyRead);
        QFETCH(QString, alert);
        Played in(status, onlyRead);
        setting_sheet* s = in.open();
        QVERIFY(in.readNothing(s));
        SheetFileOnDisk disk;
        s->load();
        QVERIFY(in.t->picker().openFrom(disk.write(sheetOf("PN7214", {{"delay.exit", 45}}))));
        QVERIFY(s->canApply());
        const int n = in.mark();
        s->apply();
        QCOMPARE(in.alert(), in.t->text(alert));
        QCOMPARE(s->phase(), QString("sheet"));
        QCOMPARE(in.sentSince(n), QStringList());
    }

    // The panel ends installer access in the middle of an apply: the sheet stays to report what
    // was written, says why, and writes nothing more.
    void accessEndingStopsTheApply() {
        Played in;
        setting_sheet* s = in.open();
        QVERIFY(in.readNothing(s));
        SheetFileOnDisk disk;
        s->load();
        QVERIFY(in.t->picker().openFrom(disk.write(
            sheetOf("PN7214", {{"delay.exit", 45}, {"delay.entry", 10}, {"language", "de"}}))));
        // A panel that answers nothing ends installer access after a minute: as if it had just
        // answered, for a second read of nothing.
        in.t->state().codeTime_sss = 60;
        s->apply();
        QVERIFY(in.until([&] { return s->phase() == "preview"; }, 60000));
        QCOMPARE(s->changes().size(), 3);
        // Nothing was read: the preview says so rather than show a value.
        QCOMPARE(s->changes().first().toMap().value("from").toString(),
                 in.t->text("not_read_yet"_tk));
        int n = in.mark();
        s->confirm();
        s->readAgain(); // not while an apply runs
        QCOMPARE(in.sentSince(n), QStringList{"01012D"});
        in.answer("01032D14B4");
        QVERIFY(in.until([&] { return in.sentSince(n).size() == 2; }));
        QCOMPARE(in.sentSince(n).last(), QString("02010A"));
        in.answer("AC01AE");
        QVERIFY(in.until([&] { return s->phase() == "report"; }));
        QCOMPARE(in.t->screens().currentName(), page::setting_sheet);
        QCOMPARE(in.alert(), in.t->text("code_time_out"_tk));
        in.dismiss();
        const sheet::Report& r = *s->lastReport();
        QCOMPARE(r.written.size(), 1);
        QCOMPARE(r.failed->name, QString("delay.entry"));
        QCOMPARE(r.why, sheet::Report::Why::AccessEnded);
        QCOMPARE(r.notTried.size(), 1);
        QStringList outcomes;
        for (const QVariant& row : s->report())
            outcomes << row.toMap().value("outcome").toString();
        QCOMPARE(outcomes, (QStringList{"written", "failed", "notTried"}));
        // Nothing it replaced had been read: there is nothing to put back.
        QCOMPARE(in.t->record().lastApplyUndo(), QString());
        s->dismiss();
        QVERIFY(in.readNothing(s));
        n = in.mark();
        s->undo();
        QCOMPARE(in.alert(), in.t->text("code_time_out"_tk));
        in.dismiss();
        QCOMPARE(in.sentSince(n), QStringList());
        s->back();
        QCOMPARE(in.t->screens().currentName(), page::mainMenu);
    }

    // Why a write failed, in the report's words; only the panel's refusal ends installer access,
    // never the account service's.
    void theReportSaysWhy_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("answer"); // the panel's to the write; "" for none
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("accessEnds");
        QTest::newRow("installer access ended") << "delay.exit" << QJsonValue(45) << "AC01AE"
                                                << "sheet_why_accessEnded" << true;
        QTest::newRow("no answer in time") << "delay.exit" << QJsonValue(45) << ""
                                           << "sheet_why_timedOut" << false;
        // The rig plays no account service: the change is not taken.
        QTest::newRow("the service did not take it") << "push.repeat" << QJsonValue(true) << ""
                                                     << "sheet_why_refused" << false;
    }
    void theReportSaysWhy() {
        QFETCH(QString, setting);
        QFETCH(QJsonValue, value);
        QFETCH(QString, answer);
        QFETCH(QString, why);
        QFETCH(bool, accessEnds);
        Played in;
        setting_sheet* s = in.open();
        QVERIFY(in.readNothing(s));
        SheetFileOnDisk disk;
        s->load();
        QVERIFY(in.t->picker().openFrom(disk.write(sheetOf("PN7214", {{setting, value}}))));
        in.t->state().codeTime_sss = 60;
        s->apply();
        QVERIFY(in.until([&] { return s->phase() == "preview"; }, 60000));
        in.dismiss();
        in.t->state().codeTime_sss = 60;
        s->confirm();
        if (!answer.isEmpty()) in.answer(answer);
        QVERIFY(in.until([&] { return s->phase() == "report"; }, 10000));
        const QVariantList rows = s->report();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toMap().value("outcome").toString(), QString("failed"));
        QCOMPARE(rows.first().toMap().value("why").toString(), in.t->text(why));
        QCOMPARE(in.alert() == in.t->text("code_time_out"_tk), accessEnds);
        in.dismiss();
        // With access ended the way back leads out of the settings.
        s->back();
        QCOMPARE(in.t->screens().currentName(), accessEnds ? page::mainMenu : page::setting_menu);
    }

    // Read again: the panel is asked once more, and what it says now is drawn.
    void readsAgainOnDemand() {
        Played in;
        setting_sheet* s = in.open();
        // Every question runs out but the delays', which the panel answers with these.
        auto readWith = [&](const QString& delays) {
            const int n = in.mark();
            bool answered = false;
            return in.until(
                [&] {
                    if (!answered && in.sentSince(n).contains("810103")) {
                        in.answer(delays);
                        answered = true;
                    }
                    return s->phase() == "sheet";
                },
                60000);
        };
        auto shown = [&](const QString& name) {
            for (const QVariant& g : s->groups())
                for (const QVariant& r : g.toMap().value("rows").toList())
                    if (r.toMap().value("name") == name) return r.toMap().value("value").toString();
            return QString();
        };
        QVERIFY(readWith("01031E14B4"));
        QCOMPARE(shown("delay.exit"), s->valueText("delay.exit", 30));
        const int n = in.mark();
        s->readAgain();
        QCOMPARE(s->phase(), QString("reading"));
        QCOMPARE(in.sentSince(n), QStringList{questionsOf("PN7214").first()});
        QVERIFY(readWith("01032D14B4"));
        QCOMPARE(shown("delay.exit"), s->valueText("delay.exit", 45));
        QCOMPARE(s->current()->values.value("delay.exit"), QJsonValue(45));
    }

    // The read matches what the simulator's panel holds, and saves as a file that loads back.
    void readsWhatThePanelHolds() {
        OnSim on;
        QVERIFY(on.open());
        const sheet::Sheet& read = *on.screen()->current();
        const sheet::Sheet held = on.held();
        for (auto it = held.values.begin(); it != held.values.end(); ++it)
            QCOMPARE(read.values.value(it.key()), it.value());
        QCOMPARE(read.values.value("language"), QJsonValue("en"));
        QCOMPARE(read.values.value("siren.mode"), QJsonValue("all"));
        QCOMPARE(read.values.value("siren.ringTime"), QJsonValue(8));
        QVERIFY(read.values.contains("push.repeat"));
        QCOMPARE(read.identity, (*on.t)->state()._myDeviceID);
        QCOMPARE(read.panelName, QString("Home"));
        // Every setting of the family came, but the action of a slot whose sensor takes none.
        for (const QString& name : sheet::namesOf("PN7214"))
            if (!read.values.contains(name))
                QVERIFY2(name.startsWith("action.") && !held.values.contains(name),
                         qPrintable(name));

        QTemporaryDir dir;
        on.screen()->save();
        QVERIFY((*on.t)->saver().isOpen());
        QVERIFY((*on.t)->saver().suggestedName().startsWith("sheet-Home-"));
        QVERIFY((*on.t)->saver().saveTo(dir.filePath("home.json")));
        QVERIFY((*on.t)->alerts().text().contains(dir.filePath("home.json")));
        QFile f(dir.filePath("home.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const sheet::Loaded back = sheet::fromJson(f.readAll(), "PN7214");
        QVERIFY(back.sheet);
        QCOMPARE(back.sheet->values, read.values);
    }

    // Apply reads the panel, previews only what differs, writes it with progress, reports, and
    // the undo in the record puts back what the panel held.
    void appliesWithPreviewReportAndUndo() {
        OnSim on;
        QVERIFY(on.open());
        const sheet::Sheet before = *on.screen()->current();
        SheetFileOnDisk disk;
        const QMap<QString, QJsonValue> wanted{
            {"delay.exit", 45},                                  // differs
            {"delay.entry", before.values.value("delay.entry")}, // equal: not listed
            {"language", "de"},                                  // differs
            {"option.chime", !before.values.value("option.chime").toBool()},
        };
        on.load(disk.write(sheetOf("PN7214", wanted)));
        QVERIFY(on.screen()->loadedText().contains("Home"));
        on.screen()->apply();
        QCOMPARE(on.screen()->phase(), QString("reading"));
        QVERIFY(on.toPhase("preview"));
        QStringList listed;
        for (const QVariant& c : on.screen()->changes())
            listed << c.toMap().value("name").toString();
        QCOMPARE(listed, (QStringList{"delay.exit", "option.chime", "language"}));
        const QVariantMap exit = on.screen()->changes().first().toMap();
        QCOMPARE(exit.value("from").toString(), on.screen()->valueText("delay.exit", 30));
        QCOMPARE(exit.value("to").toString(), on.screen()->valueText("delay.exit", 45));

        QList<int> steps;
        connect(on.screen(), &setting_sheet::changed, on.screen(), [&] {
            if (on.screen()->phase() == "applying" &&
                (steps.isEmpty() || steps.last() != on.screen()->progressDone()))
                steps << on.screen()->progressDone();
        });
        on.screen()->confirm();
        QVERIFY(on.toPhase("report"));
        QCOMPARE(steps, (QList<int>{0, 1, 2, 3}));
        QVERIFY(on.screen()->lastReport()->complete());
        QCOMPARE(on.screen()->lastReport()->written.size(), 3);
        for (const QVariant& r : on.screen()->report())
            QCOMPARE(r.toMap().value("outcome").toString(), QString("written"));
        const sheet::Sheet held = on.held();
        QCOMPARE(held.values.value("delay.exit"), QJsonValue(45));
        QCOMPARE(held.values.value("option.chime"), wanted.value("option.chime"));

        // The undo is kept with the record, for this panel only.
        QVERIFY(!(*on.t)->record().lastApplyUndo().isEmpty());
        on.screen()->dismiss();
        QVERIFY(on.toPhase("sheet"));
        QCOMPARE(on.screen()->current()->values.value("language"), QJsonValue("de"));
        QVERIFY(on.screen()->undoOffered());
        on.screen()->undo();
        QVERIFY(on.toPhase("preview"));
        QVERIFY(on.screen()->undoing());
        QCOMPARE(on.screen()->changes().size(), 3);
        on.screen()->confirm();
        QVERIFY(on.toPhase("report"));
        QVERIFY(on.screen()->lastReport()->complete());
        QCOMPARE(reported(on.held(), {"delay.exit", "option.chime"}),
                 reported(before, {"delay.exit", "option.chime"}));
        on.screen()->dismiss();
        QVERIFY(on.toPhase("sheet"));
        QCOMPARE(on.screen()->current()->values, before.values);
        // Everything is put back: nothing is left to undo.
        QVERIFY(!on.screen()->undoOffered());
    }

    // Another panel bound: the undo of this one is not offered there.
    void undoOnlyForItsPanel() {
        OnSim on;
        QVERIFY(on.open());
        sheet::Sheet undo = sheetOf("PN7214", {{"delay.exit", 10}});
        undo.identity = "01D1B2C3D4E5F604";
        (*on.t)->record().setLastApplyUndo(QString::fromUtf8(sheet::toJson(undo)));
        on.screen()->dismiss();
        (*on.t)->goTo(page::setting_menu);
        (*on.t)->goTo(page::setting_sheet);
        QVERIFY(on.read());
        QVERIFY(!on.screen()->undoOffered());
        undo.identity = (*on.t)->state()._myDeviceID;
        (*on.t)->record().setLastApplyUndo(QString::fromUtf8(sheet::toJson(undo)));
        Q_EMIT on.screen()->changed();
        QVERIFY(on.screen()->undoOffered());
    }
};

QTEST_MAIN(TestSheetScreens)
#include "tst_sheet_screens.moc"
