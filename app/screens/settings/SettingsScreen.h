#pragma once

#include "Screen.h"

#include <QStringList>
#include <QtQml/qqml.h>
#include <functional>

namespace vigil {

// What every installer settings screen shares: the page name the panel's answers are routed by,
// update hooks that die with the screen, the redraw from the stored answer, the read when the
// screen opens, the read-only guard, the write with its response timeout, the countdown label and
// the way back to the settings menu. A screen adds only what its own settings need.
class SettingsScreen : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY readOnlyChanged)
    // The settings (by the screen's own names) on their way to the panel, and those the panel
    // has not reported yet: the views give both a look of their own.
    Q_PROPERTY(QStringList pending READ pending NOTIFY lookChanged)
    Q_PROPERTY(QStringList unread READ unread NOTIFY lookChanged)
public:
    // What a write does when the panel has not answered in time.
    enum class Expiry {
        ReopenReplayAlert, // reopen the link, redraw from the snapshots, alert
        ReplayAlert,       // redraw from the snapshots, alert
        AlertOnly,         // alert, nothing else
    };
    static constexpr int kWriteTimeoutMs = 3000;

    ~SettingsScreen() override;

    // The installer countdown's seconds, "" under read-only access.
    QString countdown() const { return m_countdown; }
    // `_myOnlyRead` is 1: nothing may be written.
    bool readOnly() const;
    // The page name the dispatcher routes this screen's answers by.
    const QString& pageName() const { return m_pageName.isEmpty() ? name() : m_pageName; }

    QStringList pending() const { return m_pending; }
    QStringList unread() const { return m_unread; }
    bool isPending(const QString& setting) const { return m_pending.contains(setting); }
    bool isUnread(const QString& setting) const { return m_unread.contains(setting); }
    // For the views: `screen.listed(screen.pending, "mode")` follows the list as it changes.
    Q_INVOKABLE bool listed(const QStringList& list, const QString& setting) const {
        return list.contains(setting);
    }

    // The panel's answers that concern a write (codes such as "7801", results such as "AC01AE"),
    // by the write's command: its own report, and the refusal that ends installer access.
    static QStringList answersTo(const QString& codeAndData);

    // The title bar's back arrow: to the settings menu, sliding in from the left.
    Q_INVOKABLE virtual void back();

    // Sets the page name, starts the countdown label, then the screen's own setUp().
    void create() override;

Q_SIGNALS:
    void countdownChanged();
    void readOnlyChanged();
    void lookChanged();

protected:
    // The screen is named after its class; pageName: when its answers are routed by another name
    // than its own.
    explicit SettingsScreen(App& app, QString pageName = {});

    // The screen's own creation steps: hooks, redraw, read.
    virtual void setUp() {}

    // Draws the panel's last confirmed answer: dispatches the stored snapshot, but only one that
    // came from the panel now bound, so that another panel's values are never shown.
    void redraw(const QString& snapshotMember);
    void redraw(const QStringList& snapshotMembers);
    // The read question: sent once, at once or after delayMs, with one busy turn and no timeout.
    void read(const QString& codeAndData, int delayMs = 0);
    // The read-only guard: true when a write may go out; otherwise alerts `read_only`.
    bool mayWrite();
    // Sends a write, shows the busy indicator for `turns` and waits for the panel's answer to it
    // (answersTo); on expiry does what `expiry` says, redrawing from `replay`. `settings` show as
    // pending until then; after an expiry, those the panel never reported look not read yet, and
    // the screen asks its read question once more.
    void write(const QString& codeAndData, int turns, Expiry expiry, const QStringList& replay = {},
               const QStringList& settings = {});
    // The same with a screen's own expiry step (it does nothing once this screen is gone).
    void write(const QString& codeAndData, int turns, std::function<void()> onExpiry,
               const QStringList& settings = {});

    // The settings this screen shows: each looks not read yet until the panel reports it.
    void declareSettings(const QStringList& settings);
    // The panel reported `setting` (a hook drew its answer): no longer pending or unread.
    void confirmSetting(const QString& setting);
    // An expired write left `setting` with no value the panel reported: the screen shows none.
    virtual void showUnread(const QString& setting) { Q_UNUSED(setting); }
    // An answer left `setting` unconfirmed: the screen shows the panel's last reported value.
    virtual void showConfirmed(const QString& setting) { Q_UNUSED(setting); }
    // Sends a message to the panel without waiting for an answer.
    void send(const QString& codeAndData);
    // (Re)starts the countdown in this screen's label; create() does it once.
    void startCountdown();
    // Takes this screen's countdown label away until the countdown is started in it again.
    void clearCountdown();

private:
    void setCountdown(const QString& text);
    void expired(const QStringList& settings);

    QStringList m_pending;
    QStringList m_unread;
    QString m_readQuestion;
    bool m_askedAgain = false;
    bool m_rereadAfterReopen = false;

    QString m_pageName;
    QString m_countdown;
    bool m_countdownRemoved = false;
};

} // namespace vigil
