#pragma once

#include "SheetFile.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace vigil::sheet {

// One setting an apply would change: what the panel holds now (unset: not read) and what the
// sheet wants.
struct Change {
    QString name;
    std::optional<QJsonValue> from;
    QJsonValue to;
};

// The settings of `wanted` that differ from `current`, in the catalogue's order. A setting
// already equal is left out; one the panel has not reported counts as a change.
// A sensor type is never written, and a slot's action only where the target's slot holds a
// sensor that takes one: an apply enrols no sensor.
QList<Change> changesBetween(const Sheet& current, const Sheet& wanted);
// The settings of `wanted` that differ from `current` and that an apply leaves as they are: the
// sensor types (the sensors' own), and the actions of slots that on this panel are empty, hold
// a sensor that takes no action, or were not read. For the preview to say so.
QList<Change> heldBetween(const Sheet& current, const Sheet& wanted);

// How one setting is written, as its settings screen writes it.
struct Write {
    QString codeAndData; // to the panel; empty for the account service's settings
    QStringList answers; // the panel's answers that settle it: its report, and the refusal
    QString member;      // the snapshot member the report is decoded as
};
// Nothing for a setting that is not written (a sensor type), not this family's, or a value
// it does not take.
std::optional<Write> writeOf(const QString& family, const QString& name, const QJsonValue& value);

// What an apply did, setting by setting. `failed` is the first write that did not go through;
// everything after it was not tried. After stop() the write on its way counts by its answer,
// `why` is Stopped and the rest are not tried. The panel holds what `written` says.
struct Report {
    enum class Why {
        None,
        TimedOut,     // no answer in time (the panel may have taken it)
        AccessEnded,  // the panel refused it: installer access is over
        Refused,      // the account service did not take it
        NotWritable,  // there is no write for it here (not this family's, a value it does not take)
        Stopped,      // stop() before its turn
        NotConfirmed, // the panel answered with another value
    };
    QList<Change> written;
    std::optional<Change> failed;
    Why why = Why::None;
    QList<Change> notTried;
    bool complete() const { return !failed && notTried.isEmpty(); }
};

// How the applier reaches the panel and the account service; the app's form sends through
// App::askPanel and the cloud, a test's through whatever it likes.
struct Port {
    // Sends a write (code and data) and waits for one of `answers` from the bound panel; done
    // gets the answer's whole message text, or nothing when none came in time.
    std::function<void(const QString& codeAndData, const QStringList& answers,
                       std::function<void(std::optional<QString> answer)> done)>
        askPanel;
    // A push-repeat setting, to the account service; done(true) once the service confirmed it.
    std::function<void(const QString& name, const QJsonValue& value,
                       std::function<void(bool confirmed)> done)>
        setService;
};

// Writes changes one after another, each confirmed by the panel's (or the service's) answer,
// and stops at the first that is not.
class Applier : public QObject {
    Q_OBJECT
public:
    explicit Applier(QObject* parent = nullptr);
    ~Applier() override;

    // Starts writing; progress(0, n) comes at once, finished(report) once at the end.
    void start(const QString& family, const QList<Change>& changes, Port port);
    // Ends the apply before the next write (write access ran out, the screen closed): the write
    // on its way still counts by its answer, the rest are not tried.
    void stop();
    bool running() const;

Q_SIGNALS:
    void progress(int done, int total);
    void finished(const vigil::sheet::Report& report);

private:
    struct Run;
    void writeNext();
    void check(const QString& codeAndData, const QStringList& answers, const QString& member,
               int asked);
    void settle(Report::Why why);
    void finish(Report::Why why);
    std::unique_ptr<Run> m_run;
    quint64 m_writes = 0;
};

// The sheet that undoes an apply: the values its report says were replaced, for the panel it
// was applied to, and the old value of the write that failed (one that timed out may have been
// taken). A replaced value the panel had not reported cannot be put back and is left out.
Sheet undoSheetOf(const Sheet& appliedTo, const Report& report);

} // namespace vigil::sheet
