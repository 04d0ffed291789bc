#pragma once

#include "SettingsScreen.h"

#include "FilePicker.h"
#include "FileSaver.h"
#include "ReadPlan.h"
#include "SheetApply.h"
#include "SheetReader.h"

#include <QPointer>
#include <QVariantList>
#include <memory>
#include <optional>

namespace vigil {

// The installer's programming sheet: every setting the settings screens read, read in one pass
// and shown grouped like the menu with the time it was read; saved to a file and loaded from one;
// a loaded sheet (or the undo of the last apply) written to the panel after a preview of what
// changes, with a report of what was written, what failed and what was not tried.
class setting_sheet : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SheetScreen)
    QML_UNCREATABLE("made by the screen manager")
    // "reading", "sheet", "preview", "applying" or "report".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    // "n of N" of the read or the write on its way; "" otherwise.
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(int progressDone READ progressDone NOTIFY changed)
    Q_PROPERTY(int progressTotal READ progressTotal NOTIFY changed)
    // The panel's sheet as read: groups {title, readAt, rows: [{name, label, value, read}]}.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    // The loaded sheet, in a line: whose it is and when it was read; "" when none is loaded.
    Q_PROPERTY(QString loadedText READ loadedText NOTIFY changed)
    Q_PROPERTY(bool canApply READ canApply NOTIFY changed)
    Q_PROPERTY(bool undoOffered READ undoOffered NOTIFY changed)
    // The preview: {name, label, from, to}; and whether it undoes the last apply.
    Q_PROPERTY(QVariantList changes READ changes NOTIFY changed)
    Q_PROPERTY(bool undoing READ undoing NOTIFY changed)
    // What the preview leaves as it is, in a line: the sensors' own settings; "" when none.
    Q_PROPERTY(QString heldText READ heldText NOTIFY changed)
    // The report: {name, label, from, to, outcome ("written", "failed", "notTried"), why}.
    Q_PROPERTY(QVariantList report READ report NOTIFY changed)
    Q_PROPERTY(QString reportSummary READ reportSummary NOTIFY changed)
    Q_PROPERTY(vigil::FileSaver* saver READ saver CONSTANT)
    Q_PROPERTY(vigil::FilePicker* picker READ picker CONSTANT)
public:
    // How long one read question or one write waits for the panel.
    static constexpr int kAnswerTimeoutMs = SettingsScreen::kWriteTimeoutMs;

    explicit setting_sheet(App& app);
    ~setting_sheet() override;

    QString phase() const;
    QString progressText() const;
    int progressDone() const { return m_done; }
    int progressTotal() const { return m_total; }
    QVariantList groups() const;
    QString loadedText() const;
    bool canApply() const { return m_phase == Phase::Sheet && m_loaded.has_value(); }
    bool undoOffered() const;
    QVariantList changes() const;
    bool undoing() const { return m_undoing; }
    QString heldText() const;
    QVariantList report() const;
    QString reportSummary() const;
    FileSaver* saver() const;
    FilePicker* picker() const;

    // The sheet as read, for the tests and the file.
    const std::optional<sheet::Sheet>& current() const { return m_current; }
    const std::optional<sheet::Report>& lastReport() const { return m_report; }

    // Reads the panel once more, as on opening; only from the sheet, never while a read or an
    // apply runs.
    Q_INVOKABLE void readAgain();
    Q_INVOKABLE void save();
    Q_INVOKABLE void load();
    Q_INVOKABLE void apply();
    Q_INVOKABLE void undo();
    // After the preview: write the changes.
    Q_INVOKABLE void confirm();
    // Leaves the preview or the report for the sheet; after a report the panel is read again.
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void back() override;

    // The words of a value as the sheet shows it (the panel's or the file's).
    QString valueText(const QString& name, const QJsonValue& value) const;
    QString labelOf(const QString& name) const;
    // What a file's fault says, in the user's language.
    QString faultText(const sheet::Fault& fault) const;

Q_SIGNALS:
    void changed();

protected:
    void setUp() override;

private:
    enum class Phase { Reading, Sheet, Preview, Applying, Report };
    // Reads every setting, one question after another, then runs then().
    void readAll(std::function<void()> then);
    void askStep();
    void stepEnded();
    void readEnded();
    void startApply(const sheet::Sheet& wanted, bool undoing);
    void finished(const sheet::Report& report);
    bool mayChange();
    void setPhase(Phase phase);
    std::optional<sheet::Sheet> recordedUndo() const;

    Phase m_phase = Phase::Reading;
    int m_done = 0, m_total = 0;

    // The read pass under way.
    QList<sheet::ReadStep> m_plan;
    int m_step = 0;
    int m_pass = 0;                     // a step's answer from an older pass is not this one's
    QHash<QString, QString> m_answers;  // by snapshot member: what came in this pass
    QHash<QString, QDateTime> m_readAt; // by the plan's group name ("delay", ...), and "push"
    sheet::PushSettings m_push;
    bool m_pushDone = false, m_stepsDone = false;
    std::function<void()> m_afterRead;

    std::optional<sheet::Sheet> m_current;
    std::optional<sheet::Sheet> m_loaded;
    std::optional<sheet::Sheet> m_wanted;
    QList<sheet::Change> m_changes;
    qsizetype m_held = 0; // settings of the sheet the apply leaves as they are
    bool m_undoing = false;
    std::optional<sheet::Report> m_report;
    // The panel refused a write because installer access is over: nothing more is written.
    bool m_accessEnded = false;
    sheet::Applier* m_applier = nullptr;
};

} // namespace vigil
