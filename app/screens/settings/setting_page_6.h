#pragma once

#include "SettingsScreen.h"

namespace vigil {

// The siren: its mode (one siren or all) and its ring time, 1-15, on a slider.
class setting_page_6 : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingPage6Screen)
    QML_UNCREATABLE("made by the screen manager")
    // "01" single, "02" all.
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(int ringTime READ ringTime NOTIFY changed)
    Q_PROPERTY(int percent READ percent NOTIFY changed)
public:
    static constexpr int kTurns = 5;
    static constexpr int kReadDelayMs = 800;

    explicit setting_page_6(App& app);

    QString mode() const { return m_mode; }
    int ringTime() const { return m_ringTime; }
    int percent() const { return m_percent; }

    // A slider position's ring time: whole part of p/100 x 15, at least 1.
    static int ringTimeOf(int percent);
    // Where the slider shows a ring time: the smallest position that gives it back.
    static int percentOf(int ringTime);

    // A mode row, on release: "01" or "02".
    Q_INVOKABLE void chooseMode(const QString& mode);
    // The ring-time slider: touch-down, movement, release.
    Q_INVOKABLE void slideBegan();
    Q_INVOKABLE void slideMoved(int percent);
    Q_INVOKABLE void slideEnded();

Q_SIGNALS:
    void changed();

protected:
    void setUp() override;
    void showUnread(const QString& setting) override;

private:
    void setValueFunc_s6(const QString& kind, const QString& value);
    void showRingTime(int seconds);

    QString m_mode;
    int m_ringTime = 10;
    int m_percent = percentOf(10);
    // What a release sends: the last value reached by moving or confirmed by the panel.
    int m_held = 10;
    int m_confirmedRing = 10; // where the slider rests while the panel has said nothing
};

} // namespace vigil
