/*
 * Works out which settings differ between two sheets, translates each into a panel message or a
 * service call, and sends them one at a time. compare sorts the differences into changes and held
 * ones, and writeOf gives the message for one change. Applier then loops: writeNext sends, check
 * judges the panel's answer, and settle records the result and either goes on to the next change
 * or ends through finish. The state of an apply lives in one Run, whose write number tells a
 * current answer from a stale one. undoSheetOf turns the final report back into a sheet that can
 * be compared and applied like any other.
 */
#include "SheetApply.h"

#include "Dispatcher.h"
#include "ReadPlan.h"
#include "SheetReader.h"

#include <QPointer>

namespace vigil::sheet {

namespace {
// Listed among the answers of each panel write, so that a refusal ends the wait instead of running
// into the timeout. Applier::check looks for it at characters 32 to 37 of the message.
const QString kRefused = QStringLiteral("AC01AE");
// How often a report of another value is followed by a read before the write counts as not
// confirmed.
constexpr int kRereads = 3;

// Two is a minimum width: 15 gives "0F" and 255 gives "FF", but 256 would give three digits and
// shift whatever follows. Callers rely on the catalogue's ranges to stay within 255.
QString hex2(int v) {
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

// The slot a name such as "action.12" stands for; 0 for any other name.
int slotOf(const QString& name, const char* group) {
    // With group "action", "action.12" gives 12, while "zone.12" and "action.x" both give 0. Slots
    // count from 1, so 0 is free to mean no slot.
    if (name.section(QLatin1Char('.'), 0, 0) != QLatin1String(group)) return 0;
    bool ok = false;
    const int slot = name.section(QLatin1Char('.'), 1).toInt(&ok);
    return ok ? slot : 0;
}

// The options by their sheet names and the panel's option numbers.
struct OptionNumber {
    const char* name;
    const char* number;
};
const OptionNumber kOptionNumbers[] = {
    {"option.speaker", "01"},        {"option.buzzer", "02"},
    {"option.alarm", "03"},          {"option.remoteOut", "04"},
    {"option.remoteType", "05"},     {"option.anti", "80"},
    {"option.help", "81"},           {"option.chime", "82"},
    {"option.windowDoor", "83"},     {"option.alarmFollowUp1", "06"},
    {"option.alarmFollowUp2", "07"}, {"option.alarmFollowUp3", "08"},
};
// The inputs by their sheet names and the panel's input numbers.
const OptionNumber kInputNumbers[] = {
    {"input.arm", "50"},       {"input.help", "51"},      {"input.smoke", "52"},
    {"input.burglary1", "53"}, {"input.burglary2", "54"},
};

// The wire form of a number as dialled: one digit a half-byte, * # , + as A B C D, F after.
QString wireOf(const QString& dial) {
    // "+49" becomes "D49" followed by thirteen F, and an empty number becomes sixteen F.
    QString wire;
    for (const QChar c : dial) {
        switch (c.unicode()) {
        case '*':
            wire += QLatin1Char('A');
            break;
        case '#':
            wire += QLatin1Char('B');
            break;
        case ',':
            wire += QLatin1Char('C');
            break;
        case '+':
            wire += QLatin1Char('D');
            break;
        default:
            wire += c;
        }
    }
    // The padding count relies on accepts having limited the number to 16 characters; each
    // character becomes exactly one wire digit.
    return wire + QString(16 - wire.size(), QLatin1Char('F'));
}

// For writes whose value comes back under a single report code; the options have two and list
// theirs in writeOf.
QStringList settledBy(const char* report) {
    return {QLatin1String(report), kRefused};
}

// Judges an action by the sensor type in the current sheet, not the wanted one, because the sensor
// on this panel decides. A type that was not read arrives as a null value, which takesAction turns
// down, so the action is held.
bool isHeld(const Sheet& current, const Setting& s) {
    if (!s.writable) return true;
    const int slot = slotOf(s.name, "action");
    return slot > 0 && !takesAction(current.values.value(QStringLiteral("zone.%1").arg(slot)));
}

// Both lists at once: what differs, written or held.
void compare(const Sheet& current, const Sheet& wanted, QList<Change>* changes,
             QList<Change>* held) {
    // Sheets of different families give two empty lists, the same result as equal sheets, so a
    // caller that must tell these apart has to compare the families itself.
    if (current.family != wanted.family) return;
    for (const QString& name : namesOf(wanted.family)) {
        const auto it = wanted.values.constFind(name);
        // A name missing from the wanted sheet means leave it alone, not clear it. This lets a
        // partial sheet, such as an undo sheet, touch only what it lists.
        if (it == wanted.values.constEnd()) continue;
        Change c{name, std::nullopt, *it};
        if (const auto was = current.values.constFind(name); was != current.values.constEnd()) {
            if (*was == *it) continue;
            // When the current sheet lacks the name, from stays unset; undoSheetOf later skips
            // such a change because there is no old value to restore.
            c.from = *was;
        }
        // The names come from the catalogue, so settingNamed finds each of them. The list the
        // caller did not ask for is null, and its entries are dropped here.
        QList<Change>* into = isHeld(current, *settingNamed(name)) ? held : changes;
        if (into) into->append(c);
    }
}
} // namespace

QList<Change> changesBetween(const Sheet& current, const Sheet& wanted) {
    QList<Change> changes;
    compare(current, wanted, &changes, nullptr);
    return changes;
}

QList<Change> heldBetween(const Sheet& current, const Sheet& wanted) {
    QList<Change> held;
    compare(current, wanted, nullptr, &held);
    return held;
}

// Has three outcomes: nothing when the setting cannot be written, an empty Write for the push
// settings, and a filled one for the panel. writeNext tells the last two apart by whether
// codeAndData is empty. The value is checked first, so the branches below can encode it without
// range checks of their own.
std::optional<Write> writeOf(const QString& family, const QString& name, const QJsonValue& value) {
    const Setting* s = settingNamed(name);
    if (!s || !s->writable || !s->families.contains(family) || !accepts(*s, value)) return {};
    const QString group = name.section(QLatin1Char('.'), 0, 0);
    if (group == QLatin1String("push")) return Write{};

    if (group == QLatin1String("delay")) {
        // An exit delay of 30 is sent as "01011E": the code, then the seconds in hex. All three
        // delays are confirmed by the same "0103" report.
        const char* code = name == QLatin1String("delay.exit")    ? "0101"
                           : name == QLatin1String("delay.entry") ? "0201"
                                                                  : "0301";
        return Write{QLatin1String(code) + hex2(value.toInt()), settledBy("0103"),
                     snapshot::delays};
    }
    if (group == QLatin1String("option")) {
        // On is "01" and off is "02", the reverse of the inputs further down: switching
        // option.chime on sends "30028201".
        for (const OptionNumber& o : kOptionNumbers)
            if (name == QLatin1String(o.name))
                return Write{QStringLiteral("3002") + QLatin1String(o.number) +
                                 (value.toBool() ? QStringLiteral("01") : QStringLiteral("02")),
                             {QStringLiteral("300A"), QStringLiteral("300D"), kRefused},
                             snapshot::options};
        return {};
    }
    if (group == QLatin1String("phone")) {
        // The slot is a single digit in the message, which holds for the catalogue's phone.1 to
        // phone.6. phone.2 set to "112" sends "100902112" and thirteen F.
        const int slot = slotOf(name, "phone");
        return Write{QStringLiteral("10090%1").arg(slot) + wireOf(value.toString()),
                     settledBy("1031"), snapshot::phones};
    }
    if (name == QLatin1String("siren.mode"))
        return Write{QStringLiteral("1801") + (value.toString() == QLatin1String("single")
                                                   ? QStringLiteral("01")
                                                   : QStringLiteral("02")),
                     settledBy("1801"), snapshot::sirenMode};
    if (name == QLatin1String("siren.ringTime"))
        return Write{QStringLiteral("1901") + hex2(value.toInt()), settledBy("1901"),
                     snapshot::sirenTime};
    if (group == QLatin1String("input")) {
        for (const OptionNumber& i : kInputNumbers)
            if (name == QLatin1String(i.name))
                // A contact's switch on is "02", off "01".
                return Write{QStringLiteral("6802") + QLatin1String(i.number) +
                                 (value.toBool() ? QStringLiteral("02") : QStringLiteral("01")),
                             settledBy("6806"), snapshot::contacts};
        return {};
    }
    if (group == QLatin1String("action")) {
        // For action.12 set to "delay-partial", PN7214 gets page 11 / 8 + 1 = 2 and row 11 % 8 + 1
        // = 4, so "6203020411". RL940 gets "6203FF0C11", with the slot itself as the row in hex.
        const int slot = slotOf(name, "action");
        // PN7214's pages hold eight slots each and the frame names the row within the page;
        // RL940's one page holds them all.
        const QString page =
            family == QLatin1String("PN7214") ? hex2((slot - 1) / 8 + 1) : QStringLiteral("FF");
        const int row = family == QLatin1String("PN7214") ? (slot - 1) % 8 + 1 : slot;
        const QString v = value.toString();
        const QChar partial =
            v.endsWith(QLatin1String("-partial")) ? QLatin1Char('1') : QLatin1Char('0');
        // Anything that starts with neither word is an off action, so "off-partial" becomes "10"
        // and plain "instant" becomes "02".
        const QChar action = v.startsWith(QLatin1String("delay"))     ? QLatin1Char('1')
                             : v.startsWith(QLatin1String("instant")) ? QLatin1Char('2')
                                                                      : QLatin1Char('0');
        return Write{QStringLiteral("6203") + page + hex2(row) + partial + action,
                     settledBy("6242"), snapshot::actions};
    }
    if (name == QLatin1String("language")) {
        // The wire number is the position in the catalogue's choices counted from 1: "en" sends
        // "780101" and "zh-Hant" sends "780106". accepts has already made sure the value is in the
        // list.
        const int k = s->choices.indexOf(value.toString()) + 1;
        return Write{QStringLiteral("7801") + hex2(k), settledBy("7801"), snapshot::language};
    }
    return {};
}

// ---------------------------------------------------------------- Applier

struct Applier::Run {
    // Exists only while an apply is under way; a null m_run is what running() reports as idle.
    // finish takes it away as a whole, so nothing carries over to the next apply.
    QString family;
    QList<Change> changes;
    Port port;
    qsizetype next = 0; // the change on its way, or the next one
    quint64 write = 0;  // the write on its way: an answer to an older one is ignored
    bool inFlight = false;
    // Set by stop() and acted on in writeNext, so a write already sent is still judged by its
    // answer first.
    bool stopping = false;
    Report report;
};

Applier::Applier(QObject* parent) : QObject(parent) {}
// Defined here because Run is complete only in this file, and destroying the unique_ptr needs the
// complete type.
Applier::~Applier() = default;

bool Applier::running() const {
    return m_run != nullptr;
}

void Applier::start(const QString& family, const QList<Change>& changes, Port port) {
    // A second start is dropped without a signal, so a caller that waits for finished should look
    // at running() first.
    if (m_run) return; // one apply at a time
    m_run = std::make_unique<Run>();
    m_run->family = family;
    m_run->changes = changes;
    m_run->port = std::move(port);
    Q_EMIT progress(0, int(changes.size()));
    // An empty list ends here at once: finished is emitted with why None before start returns.
    writeNext();
}

void Applier::stop() {
    if (!m_run) return;
    m_run->stopping = true;
    // With a write on its way, its answer leads through settle to writeNext, which then sees the
    // flag. Without one nothing else would wake the run, so it is ended from here.
    if (!m_run->inFlight) writeNext();
}

void Applier::writeNext() {
    Run& run = *m_run;
    // A stop that arrives while the last change is being confirmed leaves nothing untried, so the
    // apply ends as None rather than Stopped.
    if (run.stopping || run.next >= run.changes.size()) {
        finish(run.stopping && run.next < run.changes.size() ? Report::Why::Stopped
                                                             : Report::Why::None);
        return;
    }
    const Change& c = run.changes[run.next];
    // The counter belongs to the Applier and not to the Run, so numbers go on across applies and a
    // late answer from an earlier run cannot match a write of this one.
    const quint64 write = ++m_writes;
    run.write = write;
    run.inFlight = true;
    // An answer may come after the Applier is gone; the QPointer is null by then and the callback
    // returns.
    const QPointer<Applier> self(this);
    // Each write's done runs once, for the write still on its way.
    auto current = [self, write]() -> Run* {
        if (!self || !self->m_run || self->m_run->write != write || !self->m_run->inFlight)
            return nullptr;
        return self->m_run.get();
    };

    // The family, range and writability are tested again at the moment of writing, whatever list
    // start was given. A change that fails the test ends the apply; it is not skipped.
    const std::optional<Write> w = writeOf(run.family, c.name, c.to);
    if (!w) {
        settle(Report::Why::NotWritable);
        return;
    }
    if (w->codeAndData.isEmpty()) {
        if (!run.port.setService) {
            settle(Report::Why::NotWritable);
            return;
        }
        // A copy: a port that answers at once ends the run, and the run holds the port.
        const auto setService = run.port.setService;
        setService(c.name, c.to, [self, current](bool confirmed) {
            if (!current()) return;
            self->settle(confirmed ? Report::Why::None : Report::Why::Refused);
        });
        return;
    }
    if (!run.port.askPanel) {
        settle(Report::Why::NotWritable);
        return;
    }
    check(w->codeAndData, w->answers, w->member, 0);
}

// Sends either the write itself, with asked at 0, or a later question about the same member, and
// judges both answers alike. The callback captures copies because the arguments may be locals of
// writeNext, which has usually returned when the answer comes.
void Applier::check(const QString& codeAndData, const QStringList& answers, const QString& member,
                    int asked) {
    Run& run = *m_run;
    const Change& c = run.changes[run.next];
    const quint64 write = run.write;
    const QPointer<Applier> self(this);
    const auto askPanel = run.port.askPanel;
    askPanel(codeAndData, answers,
             [self, write, family = run.family, member, name = c.name, to = c.to,
              asked](std::optional<QString> answer) {
                 if (!self || !self->m_run || self->m_run->write != write || !self->m_run->inFlight)
                     return;
                 if (!answer) {
                     self->settle(Report::Why::TimedOut);
                     return;
                 }
                 // The panel refuses a write only once installer access is over.
                 if (answer->mid(32, 6).compare(kRefused, Qt::CaseInsensitive) == 0) {
                     self->settle(Report::Why::AccessEnded);
                     return;
                 }
                 // Done only when the panel says it holds the value asked for.
                 if (decodeAnswer(family, member, *answer).value(name) == to) {
                     self->settle(Report::Why::None);
                     return;
                 }
                 // A report with another value may be an older one that came late (a replaced
                 // connection is still read for a while, one line a frame): the panel is asked
                 // what it holds now, a few times.
                 if (asked < kRereads)
                     for (const ReadStep& step : readPlan(family))
                         if (step.member == member) {
                             // The question gets a number of its own, so a second call of the
                             // callback that led here no longer matches. The change stays the
                             // same, since next does not move.
                             self->m_run->write = ++self->m_writes;
                             self->check(step.question, step.answers, member, asked + 1);
                             return;
                         }
                 self->settle(Report::Why::NotConfirmed);
             });
}

void Applier::settle(Report::Why why) {
    Run& run = *m_run;
    // Cleared before anything is emitted: a repeated answer is then ignored, and a stop() called
    // from a progress slot ends the run at once.
    run.inFlight = false;
    const Change c = run.changes[run.next];
    if (why != Report::Why::None) {
        run.report.failed = c;
        run.report.why = why;
        // If the third of five changes fails, next is 2: two are in written, the third is failed
        // and mid(3) gives the last two.
        run.report.notTried = run.changes.mid(run.next + 1);
        finish(why);
        return;
    }
    run.report.written << c;
    ++run.next;
    Q_EMIT progress(int(run.report.written.size()), int(run.changes.size()));
    // A slot connected to progress may have called stop(), which ends the run and leaves m_run
    // empty.
    if (m_run) writeNext();
}

void Applier::finish(Report::Why why) {
    // The run is taken out before the signal, so running() is already false in a slot on finished
    // and that slot can start another apply. The local pointer keeps the changes alive for the
    // lines below.
    std::unique_ptr<Run> run = std::move(m_run);
    Report report = std::move(run->report);
    report.why = why;
    // Counts from next itself, unlike in settle, because a stop falls before that change was sent.
    if (why == Report::Why::Stopped) report.notTried = run->changes.mid(run->next);
    Q_EMIT finished(report);
}

// ---------------------------------------------------------------- undo

Sheet undoSheetOf(const Sheet& appliedTo, const Report& report) {
    Sheet undo;
    undo.family = appliedTo.family;
    undo.panelName = appliedTo.panelName;
    undo.identity = appliedTo.identity;
    undo.readAt = appliedTo.readAt;
    QList<Change> replaced = report.written;
    // If the failed write was not taken after all, the panel still holds the old value, and
    // comparing the undo sheet with a fresh reading drops it as equal.
    if (report.failed) replaced << *report.failed;
    for (const Change& c : replaced)
        if (c.from) undo.values.insert(c.name, *c.from);
    return undo;
}

} // namespace vigil::sheet
