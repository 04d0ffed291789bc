#pragma once

#include "SheetFile.h"

#include <QList>
#include <QObject>
#include <functional>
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
QList<Change> changesBetween(const Sheet& current, const Sheet& wanted);

// What an apply did, setting by setting. `failed` is the first write that was refused, timed
// out or was stopped; everything after it was not tried. The panel holds what `written` says.
struct Report {
    enum class Why { None, TimedOut, Refused, Stopped, NotConfirmed };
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
    std::unique_ptr<Run> m_run;
};

// The sheet that undoes an apply: the values its report says were replaced, for the panel it
// was applied to. A replaced value the panel had not reported cannot be put back and is left out.
Sheet undoSheetOf(const Sheet& appliedTo, const Report& report);

} // namespace vigil::sheet
