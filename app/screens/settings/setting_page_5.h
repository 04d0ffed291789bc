#pragma once

#include "SettingsScreen.h"

namespace vigil {

// The panel's four voice messages: pick one, have the panel play, record or delete it, stop a
// playback or recording; while the panel plays or records, the seconds count down.
class setting_page_5 : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(VoiceScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(int selected READ selected NOTIFY changed)
    Q_PROPERTY(QString box1 READ box1 NOTIFY changed)
    Q_PROPERTY(QString box2 READ box2 NOTIFY changed)
    // The panel is busy: stop shows in place of play, record and delete.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    enum class Pressed { None, Play, Record, Delete };
    static constexpr int kTurns = 3;
    static inline const QString kConfirmText = QStringLiteral("Message delete are you sure?");

    explicit setting_page_5(App& app);

    int selected() const { return m_selected; }
    QString box1() const { return m_box1; }
    QString box2() const { return m_box2; }
    bool busy() const { return m_busy; }
    bool counting() const { return m_tick != 0; }

    Q_INVOKABLE void select(int message);
    Q_INVOKABLE void play();
    Q_INVOKABLE void record();
    Q_INVOKABLE void deleteMessage();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void back() override;
    void hide() override;

Q_SIGNALS:
    void changed();

protected:
    void setUp() override;

private:
    void onAnswer(const QStringList& args);
    void ask(const QString& command, const QString& data);
    void countdownTick();
    void endCountdown();
    void cancelCountdown();
    QString message() const;

    int m_selected = 1;
    Pressed m_last = Pressed::None;
    QString m_box1, m_box2;
    bool m_busy = false;
    int m_left = 0;
    Scheduler::Id m_tick = 0;
};

} // namespace vigil
