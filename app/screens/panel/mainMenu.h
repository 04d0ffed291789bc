#pragma once

#include "AnswerWaits.h"
#include "LastHeardLine.h"
#include "Screen.h"

#include <QStringList>
#include <QtQml/qqml.h>

namespace vigil {

// The home screen of a signed-in user with a panel: the panel's state, the four state controls
// with their highlights, the four area switches of full panels, the unread line and the tab bar.
// Built anew on every visit; the blinking and every delay it started end when it is left.
class mainMenu : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(MainMenuScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool statusRed READ statusRed NOTIFY statusChanged)
    // The state the status line shows: 1, 2, 3, 9, or 99 (panel not reachable).
    Q_PROPERTY(int shownState READ shownState NOTIFY statusChanged)
    // "arm", "home", "panic", "disarm" or "" (no highlight).
    Q_PROPERTY(QString highlight READ highlight NOTIFY highlightChanged)
    // True during the first half of a blink cycle: the highlight fades to 10 %.
    Q_PROPERTY(bool highlightFaded READ highlightFaded NOTIFY highlightChanged)
    // Length of one blink cycle in ms (1000, or 300 for panic).
    Q_PROPERTY(int blinkMs READ blinkMs NOTIFY highlightChanged)
    Q_PROPERTY(bool panicDark READ panicDark NOTIFY highlightChanged)
    Q_PROPERTY(bool hasAreas READ hasAreas CONSTANT)
    Q_PROPERTY(QStringList areaLabels READ areaLabels CONSTANT)
    Q_PROPERTY(QStringList areaStates READ areaStates NOTIFY areasChanged)
    // The shown words of the area states, in the user's language.
    Q_PROPERTY(QStringList areaTexts READ areaTexts NOTIFY areasChanged)
    // False until the panel has answered on this visit: the status shows the last state it
    // reported before (or that it is being asked), never a state it did not report.
    Q_PROPERTY(bool stateConfirmed READ stateConfirmed NOTIFY statusChanged)
    Q_PROPERTY(bool unread READ unread NOTIFY unreadChanged)
    // The area switches take a change only while the panel is at home.
    Q_PROPERTY(bool areasUsable READ areasUsable NOTIFY statusChanged)
    Q_PROPERTY(vigil::LastHeardLine* lastHeard READ lastHeard CONSTANT)
public:
    static inline const QString kBlinkTag = QStringLiteral("timeTag_panicLoopa");
    static inline const QString kAskTag = QStringLiteral("mainMenu_ask");
    static constexpr int kAskMs = 800;
    static constexpr int kResendMs = 3000;
    static constexpr int kControlTimeoutMs = 5000;
    static constexpr int kOpenTimeoutMs = 3000;
    // After the link reopens or a question goes unanswered the menu asks again by itself, at
    // most once in this time while it shows.
    static constexpr int kAskAgainMs = 5000;
    static inline const QString kAskAgainTag = QStringLiteral("mainMenu_askAgain");

    explicit mainMenu(App& app);
    ~mainMenu() override;
    void create() override;
    void show() override;
    void hide() override;

    QString statusText() const { return m_statusText; }
    bool statusRed() const { return m_statusRed; }
    int shownState() const { return m_shownState; }
    QString highlight() const { return m_highlight; }
    bool highlightFaded() const { return m_faded; }
    int blinkMs() const { return m_blinkMs; }
    bool panicDark() const { return m_panicDark; }
    bool hasAreas() const;
    QStringList areaLabels() const;
    QStringList areaStates() const;
    QStringList areaTexts() const;
    bool stateConfirmed() const { return m_confirmed; }
    bool areaOn(int i) const { return i >= 1 && i <= 4 && m_areas[i - 1]; }
    bool unread() const { return m_unread; }
    bool areasUsable() const;
    LastHeardLine* lastHeard() const { return m_lastHeard; }
    // Blink cycles started since the screen was built (for tests and the benchmark).
    int blinkCycles() const { return m_blinkCycles; }
    bool isBlinking() const;

    // The state controls, when the touch ends.
    Q_INVOKABLE void arm();
    Q_INVOKABLE void home();
    Q_INVOKABLE void panic();
    Q_INVOKABLE void disarm();
    // Area switch i (1-4), when the touch ends.
    Q_INVOKABLE void toggleArea(int i);
    // The tab bar.
    Q_INVOKABLE void tabDevice();
    Q_INVOKABLE void tabEvents();
    Q_INVOKABLE void tabInstaller();

    // The hooks, as the dispatcher calls them.
    void setValueFunc_mM(const QString& s, const QString& count);
    void setValueFunc_mM_type(const QStringList& areas);

Q_SIGNALS:
    void statusChanged();
    void highlightChanged();
    void areasChanged();
    void unreadChanged();
    // One blink cycle began (for tests).
    void blinkCycleStarted();

private:
    void command(const QString& codeAndData);
    void askThenGo(const QString& page);
    void showUnreachable();
    // Asks the state, then the areas, with the wait for either answer; quiet: no busy turns.
    void ask(bool quiet);
    void askAgain();
    AnswerWaits::Id openWait(const QStringList& answers);
    void endWaits();
    // Draws the areas this panel last reported, or none.
    void redrawAreas();
    void askUnread();
    void setStatus(const QString& text, bool red, int state);
    void startBlink(int state, double count);
    void blinkCycle(double left, double step);
    void setWaiting(int value);

    QString m_statusText;
    bool m_statusRed = false;
    int m_shownState = 0; // 0: no state known yet
    bool m_confirmed = false;
    QString m_highlight;
    bool m_faded = false;
    int m_blinkMs = 1000;
    bool m_panicDark = false;
    bool m_areas[4] = {true, true, true, true};
    // The panel reported the areas (in this run or in the stored answer); an area on its way.
    bool m_areasKnown = false;
    int m_areaPending = 0;
    bool m_unread = false;
    int m_blinkCycles = 0;
    // This screen set `mainMenuWaiting` and has not cleared it yet.
    bool m_holdsWaiting = false;
    LastHeardLine* m_lastHeard;
    // This screen's waits for the panel: they end when it is left.
    QList<AnswerWaits::Id> m_waitIds;
    qint64 m_lastAskMs = 0;
};

} // namespace vigil
