/*
 * Reads the panel's settings and the account's push repetition into one sheet, which can be saved
 * to a file, compared with a loaded one and brought over to the panel. A read pass runs from
 * readAll() through askStep() and stepEnded() to readEnded(), which fills m_current and then runs
 * the step that was waiting for it. apply() and undo() both go through startApply(), a fresh read
 * and a preview; confirm() then hands the changes to an Applier, and finished() keeps the undo and
 * shows the report. m_phase decides which actions are accepted, and m_pass makes callbacks of an
 * older read drop out.
 */
#include "setting_sheet.h"

#include "App.h"
#include "AppPort.h"
#include "SettingMenuRows.h"

#include <QJsonObject>

namespace vigil {

namespace {

// The menu's row each group of settings belongs to, by the part of the name before its dot.
int rowOf(const QString& name) {
    static const QHash<QString, int> kRowOf{
        {QStringLiteral("zone"), 1},     {QStringLiteral("delay"), 2},
        {QStringLiteral("option"), 3},   {QStringLiteral("push"), 3},
        {QStringLiteral("phone"), 4},    {QStringLiteral("siren"), 6},
        {QStringLiteral("input"), 7},    {QStringLiteral("action"), 8},
        {QStringLiteral("language"), 9},
    };
    // "zone.12" gives "zone" and so row 1; "language" has no dot and is looked up whole. An
    // unknown group gives 0.
    return kRowOf.value(name.section(QLatin1Char('.'), 0, 0), 0);
}

// The read plan's group a setting came with ("push": the account service).
QString groupOf(const QString& name) {
    // The result has to equal a key of m_readAt, which is filled with step.settings for the
    // panel's steps and with "push" for the service.
    return name.section(QLatin1Char('.'), 0, 0);
}

// Names with a fixed label; the numbered ones (phone, zone, action) are worked out in labelOf().
struct Label {
    const char* name;
    TextKey key;
};
const Label kLabels[] = {
    {"delay.exit", "setting_menu_list_2_title_exit"_tk},
    {"delay.entry", "setting_menu_list_2_title_entry"_tk},
    {"delay.alarm", "setting_menu_list_2_title_alarm"_tk},
    {"option.speaker", "setting_menu_list_3_speaker"_tk},
    {"option.buzzer", "setting_menu_list_3_buzzer"_tk},
    {"option.alarm", "setting_menu_list_3_alarm"_tk},
    {"option.remoteOut", "setting_menu_list_3_remoteOut"_tk},
    {"option.remoteType", "setting_menu_list_3_remoteType"_tk},
    {"option.anti", "setting_menu_list_3_anti"_tk},
    {"option.help", "setting_menu_list_3_help"_tk},
    {"option.chime", "setting_menu_list_3_chime"_tk},
    {"option.windowDoor", "setting_menu_list_3_windowDoor"_tk},
    {"option.alarmFollowUp1", "setting_menu_list_3_new_1"_tk},
    {"option.alarmFollowUp2", "setting_menu_list_3_new_2"_tk},
    {"option.alarmFollowUp3", "setting_menu_list_3_new_3"_tk},
    {"push.repeat", "setting_menu_list_3_new_5"_tk},
    {"push.count", "setting_menu_list_3_new_5_many"_tk},
    {"push.interval", "setting_menu_list_3_new_5_time"_tk},
    {"siren.mode", "setting_menu_list_6_mode"_tk},
    {"siren.ringTime", "setting_menu_list_6_ring_time"_tk},
    {"input.help", "setting_menu_list_7_help"_tk},
    {"input.smoke", "setting_menu_list_7_smoke"_tk},
    {"input.burglary1", "setting_menu_list_7_bg1"_tk},
    {"input.burglary2", "setting_menu_list_7_bg2"_tk},
    {"input.arm", "setting_menu_list_7_arm"_tk},
    {"language", "setting_menu_list_9"_tk},
};

// In the order of app().languageNames(): valueText() uses the index found here to pick the name
// there.
const char* const kLanguages[] = {"en", "de", "es", "fr", "it", "zh-Hant"};

// The part of a row that the preview and the report share. A change without a known old value says
// "not read yet" in its place.
QVariantMap changeRow(const setting_sheet& s, const sheet::Change& c) {
    return {{QStringLiteral("name"), c.name},
            {QStringLiteral("label"), s.labelOf(c.name)},
            {QStringLiteral("from"),
             c.from ? s.valueText(c.name, *c.from) : s.t(QStringLiteral("not_read_yet"))},
            {QStringLiteral("to"), s.valueText(c.name, c.to)}};
}

} // namespace

setting_sheet::setting_sheet(App& app) : SettingsScreen(app) {}

setting_sheet::~setting_sheet() {
    // Sent away in the middle of an apply (installer access over, the panel unbound): nothing
    // more is written, and there is no one left to show the report to.
    if (m_applier) {
        // Disconnected before the stop, so that a finished signal raised by it can't run
        // finished() on a screen that is being destroyed.
        disconnect(m_applier, nullptr, this, nullptr);
        m_applier->stop();
    }
}

void setting_sheet::setUp() {
    readAll([this] { setPhase(Phase::Sheet); });
}

// ---------------------------------------------------------------- the read pass

void setting_sheet::readAgain() {
    if (m_phase != Phase::Sheet || m_applier) return;
    readAll([this] { setPhase(Phase::Sheet); });
}

// Starts a new pass and runs then once both halves, the panel's questions and the push question,
// have ended. Raising m_pass first cuts off the callbacks of a pass still under way, and its
// waiting step is replaced along with it.
void setting_sheet::readAll(std::function<void()> then) {
    ++m_pass;
    m_afterRead = std::move(then);
    m_plan = sheet::readPlan(app().state()._myDeviceType);
    m_step = 0;
    // Emptied so that a setting left unanswered in this pass counts as not read, instead of
    // keeping its earlier value.
    m_answers.clear();
    m_readAt.clear();
    m_push = {};
    m_pushDone = false;
    m_stepsDone = false;
    m_done = 0;
    m_total = int(m_plan.size());
    setPhase(Phase::Reading);

    // The push repetition is the account service's: asked beside the panel's questions.
    const int pass = m_pass;
    // Ends the push half of the pass after a good answer as well as after a failure; without it
    // readEnded() would wait forever.
    auto noPush = [self = QPointer<setting_sheet>(this), pass] {
        if (!self || self->m_pass != pass) return;
        self->m_pushDone = true;
        self->readEnded();
    };
    app().cloud().getPushNotificationConfig(
        [self = QPointer<setting_sheet>(this), pass, noPush](const ServiceAnswer& answer) {
            // The answer may come after the screen is gone or after a newer pass has begun; in
            // both cases it must not touch the values.
            if (!self || self->m_pass != pass) return;
            // An answer without a code is accepted, one with a code only if it is 200. Otherwise
            // m_push stays empty and the pass still ends.
            if (answer.isObject() && (!answer.hasCode() || answer.code() == 200)) {
                const QJsonValue repeat = answer.value("isPushNotificationRepeat");
                const QJsonValue count = answer.value("pushNotificationTimes");
                const QJsonValue interval = answer.value("pushNotificationInterval");
                // Each of the three values is taken only if it has the expected JSON type, so one
                // bad field leaves the other two usable.
                if (repeat.isBool()) self->m_push.repeat = repeat.toBool();
                // A number the sheet does not take is left out by the reader, not bent to fit.
                if (count.isDouble()) self->m_push.count = int(count.toDouble());
                if (interval.isDouble()) self->m_push.interval = int(interval.toDouble());
                self->m_readAt.insert(QStringLiteral("push"), self->app().platform().localTime());
            }
            noPush();
        },
        this, [noPush](const ExchangeFailure&) { noPush(); });
    askStep();
}

// Asks one question and returns; the next goes out from stepEnded(). Past the last step, or at
// once with an empty plan, the panel's half is done.
void setting_sheet::askStep() {
    if (m_step >= m_plan.size()) {
        m_stepsDone = true;
        readEnded();
        return;
    }
    // Copied, because the callback below uses the step later, when m_plan may have been built
    // anew.
    const sheet::ReadStep step = m_plan.at(m_step);
    const int pass = m_pass;
    const QString panel = app().state()._myDeviceID;
    const App::Asked asked = app().askPanel(step.question, step.answers, 1, kAnswerTimeoutMs,
                                            [self = QPointer<setting_sheet>(this), pass] {
                                                // No answer: the step's settings stay not read.
                                                if (self && self->m_pass == pass) self->stepEnded();
                                            });
    // Taken once the answer has been dispatched, and so kept in the store of what the panel
    // confirmed: only an answer of this pass counts, never an older one of the store.
    app().waits().whenDrawn(asked.wait, [self = QPointer<setting_sheet>(this), pass, step, panel] {
        if (!self || self->m_pass != pass) return;
        // Looked up under the panel id taken when the question went out. If the store has nothing
        // for it, the step ends all the same and its settings stay not read.
        if (const auto m = self->app().store().confirmed(step.member, panel)) {
            // Two different keys: the answer is kept by member, for sheet::read(), the time by
            // settings group, for groups().
            self->m_answers.insert(step.member, *m);
            self->m_readAt.insert(step.settings, self->app().platform().localTime());
        }
        self->stepEnded();
    });
}

void setting_sheet::stepEnded() {
    ++m_step;
    // Counts steps that have ended, answered or not, so the progress reaches the total even when
    // the panel stays silent on some.
    m_done = m_step;
    Q_EMIT changed();
    askStep();
}

void setting_sheet::readEnded() {
    // Both halves call this when they end, in either order; only the later call gets past here.
    if (!m_stepsDone || !m_pushDone) return;
    const AppState& s = app().state();
    // Gives sheet::read() this pass's answers alone; an empty result marks a member the panel did
    // not answer for.
    const auto confirmed = [this](const QString& member) -> std::optional<QString> {
        const auto it = m_answers.constFind(member);
        return it == m_answers.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    // Has to be set before the waiting step runs, as the one from startApply() compares against
    // *m_current.
    m_current = sheet::read(s._myDeviceType, s._myDeviceName, s._myDeviceID,
                            app().platform().localTime().toUTC(), confirmed, m_push);
    // Taken out of the member before the call, so that it runs once and a readAll() started from
    // inside it can store its own next step without losing it.
    auto then = std::move(m_afterRead);
    m_afterRead = {};
    if (then) then();
    Q_EMIT changed();
}

// ---------------------------------------------------------------- what the view shows

QString setting_sheet::phase() const {
    switch (m_phase) {
    case Phase::Reading:
        return QStringLiteral("reading");
    case Phase::Sheet:
        return QStringLiteral("sheet");
    case Phase::Preview:
        return QStringLiteral("preview");
    case Phase::Applying:
        return QStringLiteral("applying");
    case Phase::Report:
        return QStringLiteral("report");
    }
    return {};
}

void setting_sheet::setPhase(Phase phase) {
    // The signal goes out even if the phase stays the same. Callers set counts and lists before
    // calling this, so the view gets them together with the phase.
    m_phase = phase;
    Q_EMIT changed();
}

// m_done and m_total serve both passes: question steps while reading, changes while applying.
// Other phases have no progress text.
QString setting_sheet::progressText() const {
    if (m_phase == Phase::Reading) return app().text("sheet_reading"_tk).arg(m_done).arg(m_total);
    if (m_phase == Phase::Applying) return app().text("sheet_writing"_tk).arg(m_done).arg(m_total);
    return {};
}

QString setting_sheet::labelOf(const QString& name) const {
    // Exact names come first; what is left can be a numbered name or an unknown one.
    for (const Label& l : kLabels)
        if (name == QLatin1String(l.name)) return app().text(l.key);
    // "phone.N", "zone.N", "action.N" (and what may follow the number).
    for (const QLatin1String kind :
         {QLatin1String("phone"), QLatin1String("zone"), QLatin1String("action")}) {
        // The dot must follow the kind directly, so a longer word that merely begins with "zone"
        // is not taken for a slot.
        if (!name.startsWith(kind) || name.size() <= kind.size() || name[kind.size()] != u'.')
            continue;
        // For "zone.12" the digits start at 5 and end stops at 7, so mid(5, 2) gives "12".
        // Whatever follows the digits is ignored.
        qsizetype end = kind.size() + 1;
        while (end < name.size() && name[end] >= u'0' && name[end] <= u'9')
            ++end;
        const QString number = name.mid(kind.size() + 1, end - kind.size() - 1);
        if (number.isEmpty()) break;
        if (kind == QLatin1String("phone")) return app().text("sheet_phone"_tk).arg(number);
        // A sensor slot: its type, or (action) what it does.
        return app()
            .text(kind == QLatin1String("zone") ? "sheet_zone_type"_tk : "sheet_zone_action"_tk)
            .arg(number);
    }
    // Without a label the raw name is shown, for "zone." with no number too.
    return name;
}

QString setting_sheet::valueText(const QString& name, const QJsonValue& value) const {
    const sheet::Setting* s = sheet::settingNamed(name);
    // A name the sheet does not know has no kind to read the value by, so its text is empty.
    if (!s) return {};
    switch (s->kind) {
    case sheet::Setting::Kind::Flag:
        return app().text(value.toBool() ? "mainMenu_area_on"_tk : "mainMenu_area_off"_tk);
    case sheet::Setting::Kind::Number: {
        const QString n = QString::number(value.toInteger());
        // Delays and the push interval are shown with their unit; other numbers stand bare.
        if (name.startsWith(QLatin1String("delay.")))
            return app().text("setting_menu_list_2_drift_s"_tk).arg(n);
        if (name == QLatin1String("push.interval"))
            return app().text("setting_menu_list_2_drift_min"_tk).arg(n);
        return n;
    }
    case sheet::Setting::Kind::Choice: {
        const QString v = value.toString();
        if (name.startsWith(QLatin1String("zone."))) {
            // Holds text keys, not texts, so the words are fetched anew at each call although the
            // table is built once.
            static const QHash<QString, TextKey> kTypes{
                {QStringLiteral("none"), "sheet_empty"_tk},
                {QStringLiteral("watch"), "sensor_watch"_tk},
                {QStringLiteral("remote"), "sensor_remote"_tk},
                {QStringLiteral("smoke"), "sensor_smoke"_tk},
                {QStringLiteral("gas"), "sensor_gas"_tk},
                {QStringLiteral("heat"), "sensor_heat"_tk},
                {QStringLiteral("pir"), "sensor_pir"_tk},
                {QStringLiteral("window"), "sensor_window"_tk},
                {QStringLiteral("door"), "sensor_door"_tk},
                {QStringLiteral("other"), "sensor"_tk},
            };
            const auto it = kTypes.constFind(v);
            // A type missing from the table shows as the raw value, so it stays visible.
            return it == kTypes.constEnd() ? v : app().text(*it);
        }
        if (name.startsWith(QLatin1String("action."))) {
            static const QHash<QString, TextKey> kActions{
                {QStringLiteral("off"), "setting_menu_list_8_off"_tk},
                {QStringLiteral("delay"), "setting_menu_list_8_delay"_tk},
                {QStringLiteral("instant"), "setting_menu_list_8_instant"_tk},
            };
            // "delay-partial" is looked up as "delay", and its ending then adds the partial text;
            // plain "delay" gives the action's text alone.
            const QString base = v.section(QLatin1Char('-'), 0, 0);
            const auto it = kActions.constFind(base);
            if (it == kActions.constEnd()) return v;
            return v.endsWith(QLatin1String("-partial"))
                       ? app()
                             .text("sheet_action_partial"_tk)
                             .arg(app().text(*it), app().text("setting_menu_list_8_partial"_tk))
                       : app().text(*it);
        }
        if (name == QLatin1String("language")) {
            const QStringList names = app().languageNames();
            // If languageNames() is too short the code itself is shown, as it also is for a code
            // not in the table.
            for (int i = 0; i < 6; ++i)
                if (v == QLatin1String(kLanguages[i])) return names.value(i, v);
        }
        if (name == QLatin1String("siren.mode"))
            return app().text(v == QLatin1String("single") ? "setting_menu_list_6_single"_tk
                                                           : "setting_menu_list_6_all"_tk);
        return v;
    }
    case sheet::Setting::Kind::Dial:
        // An empty number is a value that was read, so it gets a text of its own, apart from "not
        // read yet".
        return value.toString().isEmpty() ? app().text("sheet_no_number"_tk) : value.toString();
    }
    return {};
}

// Builds one group for each menu row that has settings in the sheet, with its values and the time
// they were read. Before the first pass has ended there is no sheet and the list is empty.
QVariantList setting_sheet::groups() const {
    if (!m_current) return {};
    const auto& values = m_current->values;
    // The sensor slots are many and mostly empty: an empty slot and its action are counted, not
    // listed, and a list the panel did not report at all says so once.
    auto emptySlot = [&](const QString& name) {
        // An action is judged by the type of its slot: "action.7" is left out when "zone.7" is
        // "none". If that type was not read, the action is listed.
        const QString slot = name.section(QLatin1Char('.'), 1, 1);
        return (name.startsWith(QLatin1String("zone.")) ||
                name.startsWith(QLatin1String("action."))) &&
               values.value(QStringLiteral("zone.") + slot).toString() == QLatin1String("none");
    };
    QVariantList out;
    for (const settingmenu::Row* row : settingmenu::rowsOf(m_current->family)) {
        QVariantList rows;
        QDateTime readAt;
        int empty = 0;
        bool anyRead = false;
        // Rows 1 and 8 hold the sensor slots' types and actions, as in rowOf().
        const bool sensorSlots = row->number == 1 || row->number == 8;
        for (const QString& name : sheet::namesOf(m_current->family)) {
            if (rowOf(name) != row->number) continue;
            const auto it = values.constFind(name);
            const bool read = it != values.constEnd();
            // Noted before empty slots are skipped, so a panel with nothing but empty slots still
            // counts as read.
            anyRead = anyRead || read;
            if (read && emptySlot(name)) {
                ++empty;
                continue;
            }
            rows << QVariantMap{{QStringLiteral("name"), name},
                                {QStringLiteral("label"), labelOf(name)},
                                {QStringLiteral("value"),
                                 read ? valueText(name, *it) : app().text("not_read_yet"_tk)},
                                {QStringLiteral("read"), read}};
            const QDateTime at = m_readAt.value(groupOf(name));
            // Row 3 mixes the panel's options with the service's push settings, which have their
            // own times; the later one is shown. With 10:00:05 and 10:00:07 it is 10:00:07.
            if (read && at.isValid() && (!readAt.isValid() || at > readAt)) readAt = at;
        }
        // One line stands in for the whole list of unread slots. empty is 0 in this case, since
        // only slots that were read are counted.
        if (sensorSlots && !anyRead && !rows.isEmpty()) {
            rows = {
                QVariantMap{{QStringLiteral("name"),
                             row->number == 1 ? QStringLiteral("zone") : QStringLiteral("action")},
                            {QStringLiteral("label"), app().text(row->title)},
                            {QStringLiteral("value"), app().text("not_read_yet"_tk)},
                            {QStringLiteral("read"), false}}};
        } else if (empty > 0) {
            rows << QVariantMap{
                {QStringLiteral("name"), QStringLiteral("empty%1").arg(row->number)},
                {QStringLiteral("label"), app().text("sheet_empty_slots"_tk)},
                {QStringLiteral("value"), QString::number(empty)},
                {QStringLiteral("read"), true}};
        }
        // A menu row without settings in the sheet gets no heading.
        if (rows.isEmpty()) continue;
        out << QVariantMap{
            {QStringLiteral("title"), app().text(row->title)},
            {QStringLiteral("readAt"),
             readAt.isValid()
                 ? app().text("sheet_read_at"_tk).arg(readAt.toString(QStringLiteral("HH:mm:ss")))
                 : app().text("not_read_yet"_tk)},
            {QStringLiteral("rows"), rows}};
    }
    return out;
}

// Describes the loaded sheet by panel name, or by identity if it has no name, then by its read
// time in local time and its number of values. A missing time shows as "?".
QString setting_sheet::loadedText() const {
    if (!m_loaded) return {};
    return app()
        .text("sheet_loaded"_tk)
        .arg(m_loaded->panelName.isEmpty() ? m_loaded->identity : m_loaded->panelName,
             m_loaded->readAt.isValid()
                 ? m_loaded->readAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                 : QStringLiteral("?"))
        .arg(m_loaded->values.size());
}

QVariantList setting_sheet::changes() const {
    QVariantList out;
    for (const sheet::Change& c : m_changes)
        out << changeRow(*this, c);
    return out;
}

QString setting_sheet::heldText() const {
    if (m_phase != Phase::Preview || m_held == 0) return {};
    return app().text("sheet_held"_tk).arg(m_held);
}

QVariantList setting_sheet::report() const {
    if (!m_report) return {};
    QVariantList out;
    // Adds the outcome twice, as a fixed word and as text for the user; why goes into the text
    // only for a failure.
    auto add = [&](const sheet::Change& c, const char* outcome, const QString& why) {
        QVariantMap row = changeRow(*this, c);
        row.insert(QStringLiteral("outcome"), QLatin1String(outcome));
        row.insert(QStringLiteral("why"), why);
        const QLatin1String o(outcome);
        row.insert(QStringLiteral("outcomeText"),
                   o == QLatin1String("written")  ? app().text("sheet_written"_tk)
                   : o == QLatin1String("failed") ? app().text("sheet_failed"_tk).arg(why)
                                                  : app().text("sheet_notTried"_tk));
        out << row;
    };
    for (const sheet::Change& c : m_report->written)
        add(c, "written", {});
    if (m_report->failed) {
        QString why;
        switch (m_report->why) {
        case sheet::Report::Why::TimedOut:
            why = app().text("sheet_why_timedOut"_tk);
            break;
        case sheet::Report::Why::AccessEnded:
            why = app().text("sheet_why_accessEnded"_tk);
            break;
        case sheet::Report::Why::Refused:
            why = app().text("sheet_why_refused"_tk);
            break;
        case sheet::Report::Why::NotWritable:
            why = app().text("sheet_why_notWritable"_tk);
            break;
        case sheet::Report::Why::Stopped:
            why = app().text("sheet_why_stopped"_tk);
            break;
        // A failure that carries no reason is worded as not confirmed, so that the text is not
        // left blank.
        case sheet::Report::Why::NotConfirmed:
        case sheet::Report::Why::None:
            why = app().text("sheet_why_notConfirmed"_tk);
            break;
        }
        add(*m_report->failed, "failed", why);
    }
    for (const sheet::Change& c : m_report->notTried)
        add(c, "notTried", {});
    return out;
}

QString setting_sheet::reportSummary() const {
    if (!m_report) return {};
    return app()
        .text("sheet_report_summary"_tk)
        .arg(m_report->written.size())
        .arg(m_report->failed ? 1 : 0)
        .arg(m_report->notTried.size());
}

FileSaver* setting_sheet::saver() const {
    return &app().saver();
}

FilePicker* setting_sheet::picker() const {
    return &app().picker();
}

// ---------------------------------------------------------------- save and load

void setting_sheet::save() {
    if (m_phase != Phase::Sheet || !m_current) return;
    // The callback works with the app alone and so does not reach into this screen.
    App* a = &app();
    const bool offered = app().saver().offer(
        sheet::fileNameFor(m_current->panelName, app().platform().localTime()),
        sheet::toJson(*m_current),
        [a](FileSaver::Outcome outcome, const QString& path) {
            // Other outcomes pass without a message; an offer that is not taken up at all is
            // reported below.
            if (outcome == FileSaver::Outcome::Saved)
                a->alertText(a->text("sheet_saved"_tk).arg(path));
        },
        this);
    if (!offered) app().alert("sheet_not_saved"_tk);
}

void setting_sheet::load() {
    if (m_phase != Phase::Sheet) return;
    app().picker().request(
        sheet::kMaxFileBytes,
        [self = QPointer<setting_sheet>(this)](FilePicker::Outcome outcome, const QString&,
                                               const QByteArray& data) {
            if (!self || outcome != FilePicker::Outcome::Opened) return;
            // The panel's type goes in with the data, so that a sheet for another family comes
            // back as a fault.
            const sheet::Loaded loaded = sheet::fromJson(data, self->app().state()._myDeviceType);
            if (loaded.fault) {
                // The sheet loaded before stays; nothing is written.
                self->app().alertText(self->faultText(*loaded.fault));
                return;
            }
            // Loading only replaces the sheet held in memory; the panel is not written to before
            // apply() and confirm().
            self->m_loaded = loaded.sheet;
            Q_EMIT self->changed();
        },
        this);
}

QString setting_sheet::faultText(const sheet::Fault& fault) const {
    QString why;
    switch (fault.kind) {
    case sheet::Fault::Kind::TooLarge:
        why = app().text("sheet_fault_tooLarge"_tk);
        break;
    case sheet::Fault::Kind::NotASheet:
        why = app().text("sheet_fault_notASheet"_tk);
        break;
    case sheet::Fault::Kind::UnknownVersion:
        why = app().text("sheet_fault_version"_tk).arg(fault.detail);
        break;
    case sheet::Fault::Kind::OtherFamily:
        why = app().text("sheet_fault_family"_tk).arg(fault.detail, app().state()._myDeviceType);
        break;
    case sheet::Fault::Kind::UnknownSetting:
        why = app().text("sheet_fault_setting"_tk).arg(fault.setting);
        break;
    case sheet::Fault::Kind::OutOfRange:
        why = app().text("sheet_fault_range"_tk).arg(fault.setting, fault.detail);
        break;
    }
    return app().text("sheet_not_loaded"_tk) + QLatin1Char('\n') + why;
}

// ---------------------------------------------------------------- apply and undo

bool setting_sheet::mayChange() {
    if (app().state()._myStatus != QLatin1String("master")) {
        app().alert("master_only"_tk);
        return false;
    }
    if (m_accessEnded) {
        app().alert("code_time_out"_tk);
        return false;
    }
    return mayWrite();
}

void setting_sheet::apply() {
    if (!canApply() || !mayChange()) return;
    // The loaded sheet is used without a check of its own, so canApply() must hold only while
    // there is one.
    startApply(*m_loaded, false);
}

// Reads the stored undo anew at each call and gives nothing if there is none, if it does not parse
// for this panel type, if it has no values left, or if it belongs to another panel.
std::optional<sheet::Sheet> setting_sheet::recordedUndo() const {
    const QString json = app().record().lastApplyUndo();
    if (json.isEmpty()) return std::nullopt;
    const sheet::Loaded undo = sheet::fromJson(json.toUtf8(), app().state()._myDeviceType);
    if (!undo.sheet || undo.sheet->values.isEmpty()) return std::nullopt;
    // Only for the panel it was applied to.
    if (undo.sheet->identity.compare(app().state()._myDeviceID, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return undo.sheet;
}

bool setting_sheet::undoOffered() const {
    return m_phase == Phase::Sheet && recordedUndo().has_value();
}

void setting_sheet::undo() {
    if (m_phase != Phase::Sheet || !mayChange()) return;
    const auto undo = recordedUndo();
    if (!undo) return;
    // Undo takes the same way as an apply, preview and confirmation included; the flag only
    // changes what finished() does with the record.
    startApply(*undo, true);
}

void setting_sheet::startApply(const sheet::Sheet& wanted, bool undoing) {
    // Kept as a copy, because the read below ends after this call has returned and undo() passes a
    // local sheet.
    m_wanted = wanted;
    m_undoing = undoing;
    // What the panel holds now, read again: the preview compares with that, never with an
    // older read.
    readAll([this] {
        // readEnded() has just set m_current from this pass, so both comparisons see the fresh
        // values.
        m_changes = sheet::changesBetween(*m_current, *m_wanted);
        m_held = sheet::heldBetween(*m_current, *m_wanted).size();
        setPhase(Phase::Preview);
    });
}

void setting_sheet::confirm() {
    // Asked again although apply() or undo() already did: access may have ended while the preview
    // was open.
    if (m_phase != Phase::Preview || m_changes.isEmpty() || !mayChange()) return;
    delete m_applier;
    m_applier = new sheet::Applier(this);
    connect(m_applier, &sheet::Applier::progress, this, [this](int done, int total) {
        m_done = done;
        m_total = total;
        Q_EMIT changed();
    });
    connect(m_applier, &sheet::Applier::finished, this,
            [this](const sheet::Report& report) { finished(report); });
    m_done = 0;
    m_total = int(m_changes.size());
    // Phase, counts and connections are in place before start(), so that a signal it raises at
    // once finds the screen ready.
    setPhase(Phase::Applying);
    m_applier->start(m_current->family, m_changes, sheet::appPort(app(), this));
}

void setting_sheet::finished(const sheet::Report& report) {
    m_report = report;
    // Installer access is over: nothing more goes out.
    if (report.why == sheet::Report::Why::AccessEnded) m_accessEnded = true;
    // Called from the applier's own signal, so it is deleted later, not under its own feet.
    // Clearing the pointer lets back() and readAgain() work again.
    if (m_applier) m_applier->deleteLater();
    m_applier = nullptr;
    if (m_undoing) {
        // What is left to put back stays in the record until it has been written too.
        if (auto left = recordedUndo()) {
            // With three values to put back and two written, one stays on record. Once the last is
            // written an empty text is stored, which recordedUndo() takes as no undo.
            for (const sheet::Change& c : report.written)
                left->values.remove(c.name);
            app().record().setLastApplyUndo(
                left->values.isEmpty() ? QString() : QString::fromUtf8(sheet::toJson(*left)));
        }
    } else if (!report.written.isEmpty()) {
        // Only what the panel had reported can be put back; with nothing of that, the undo of an
        // earlier apply stays.
        const sheet::Sheet undo = sheet::undoSheetOf(*m_current, report);
        if (!undo.values.isEmpty())
            app().record().setLastApplyUndo(QString::fromUtf8(sheet::toJson(undo)));
    }
    app().saveRecord();
    setPhase(Phase::Report);
    if (m_accessEnded) app().alert("code_time_out"_tk);
}

// Closes the preview or the report and does nothing in other phases. Leaving the preview keeps the
// loaded sheet, so it can be applied again.
void setting_sheet::dismiss() {
    if (m_phase == Phase::Preview) {
        m_changes.clear();
        setPhase(Phase::Sheet);
    } else if (m_phase == Phase::Report) {
        // What the panel holds now, not what the report expects it to.
        readAll([this] { setPhase(Phase::Sheet); });
    }
}

void setting_sheet::back() {
    // Leaving in the middle of an apply stops it first: the report says what was written.
    if (m_applier) {
        // The screen stays open here; finished() then brings up the report, and a further back
        // leaves.
        m_applier->stop();
        return;
    }
    if (m_phase == Phase::Applying) return;
    if (m_accessEnded) {
        // With installer access over, the way back leads straight to the main menu and not through
        // the base screen's own step.
        app().goTo(page::mainMenu);
        return;
    }
    SettingsScreen::back();
}

} // namespace vigil
