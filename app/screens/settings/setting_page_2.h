#pragma once

#include "MyCheck.h"
#include "MyPickerWheel.h"
#include "SettingsScreen.h"

#include <QDateTime>
#include <QVariantList>
#include <array>
#include <optional>

namespace vigil {

// The panel's clock and its three delays. The clock is set from the phone's own time, or from
// the relay's time with a time zone; the zone is the phone's own offset ("Auto") or one picked
// in setting_page_2_utcSet. The screen stays built while one of its pickers shows: they write
// into its labels through the hook "setValueFunc_s2_picked".
class setting_page_2 : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(ClockScreen)
    QML_UNCREATABLE("made by the screen manager")
    // year, month, day, hour, minute, second, AM/PM as shown.
    Q_PROPERTY(QStringList timeText_table READ timeText_table NOTIFY labelsChanged)
    Q_PROPERTY(QString textUTC READ textUTC NOTIFY labelsChanged)
    // 0 none, 1 phone time, 2 relay time.
    Q_PROPERTY(int source READ source NOTIFY sourceChanged)
    Q_PROPERTY(bool relayOffered READ relayOffered CONSTANT)
    // The two tick boxes of the time source.
    Q_PROPERTY(vigil::MyCheck* phoneCheck READ phoneCheck CONSTANT)
    Q_PROPERTY(vigil::MyCheck* relayCheck READ relayCheck CONSTANT)
    // Seconds, and where each delay's slider stands, in the order exit, entry, alarm time.
    Q_PROPERTY(QVariantList delays READ delays NOTIFY delaysChanged)
    Q_PROPERTY(QVariantList percents READ percents NOTIFY delaysChanged)
    // What each delay's value line says: its seconds, "not read yet", or on its way.
    Q_PROPERTY(QStringList delayTexts READ delayTexts NOTIFY delaysChanged)
    // How far the panel's clock stands from the true time, in the zone the panel keeps: "" until
    // the panel has reported a real date and time and a zone on this screen, and while it reports
    // none ("FF"), since a wall time of no known zone cannot be compared with anything. clockOff:
    // far enough to be worth a Send.
    Q_PROPERTY(QString drift READ drift NOTIFY driftChanged)
    Q_PROPERTY(bool clockOff READ clockOff NOTIFY driftChanged)
public:
    enum Source { None = 0, PhoneTime = 1, RelayTime = 2 };
    static constexpr int kReadDelayMs = 1000;
    static constexpr int kSliderTurns = 3;
    static inline const QString kBroadcast = QStringLiteral("FFFFFFFFFFFFFFFF");
    // Both clocks count whole seconds (each reading is up to a second short) and the answer
    // spends a moment on its way through the relay, so two clocks that agree can read two
    // seconds apart: that much still counts as on time, also just after a Send.
    static constexpr int kOnTimeSeconds = 2;

    explicit setting_page_2(App& app);

    bool staysInMemory() const override { return true; }
    void show() override;
    void hide() override;
    Q_INVOKABLE void back() override;

    QStringList timeText_table() const { return m_labels; }
    QString textUTC() const { return m_textUTC; }
    int source() const { return m_source; }
    bool relayOffered() const;
    MyCheck* phoneCheck() { return &m_phoneCheck; }
    MyCheck* relayCheck() { return &m_relayCheck; }
    QVariantList delays() const;
    QStringList delayTexts() const;
    QVariantList percents() const;
    int delay(int k) const { return m_delays.at(k); } // 0 exit, 1 entry, 2 alarm time
    bool waiting() const { return m_waiting; }
    QString nowUTC() const { return m_nowUTC; }
    QStringList setTimeValue() const { return m_setTimeValue; }
    QString timeStrReady() const { return m_timeStrReady; }
    QString drift() const;
    bool clockOff() const;

    // The tick boxes: exclusive, both may be clear; they send nothing.
    Q_INVOKABLE void tapPhoneTime();
    Q_INVOKABLE void tapRelayTime();
    // The labels open the pickers: 1 date, 2 time, 3 zone (the zone for the master only).
    Q_INVOKABLE void openPicker(int which);
    // Send: touch-down (the read-only guard), then release.
    Q_INVOKABLE void sendPressed();
    Q_INVOKABLE void sendReleased();
    // A delay slider k (0 exit, 1 entry, 2 alarm time): touch-down, movement, release.
    Q_INVOKABLE void sliderBegan(int k);
    Q_INVOKABLE void sliderMoved(int k, int percent);
    Q_INVOKABLE void sliderEnded(int k);

    // Seconds for a slider at a whole percentage 0-100.
    static int secondsAt(int percent);
    // The zone byte of an offset in whole hours, or nothing outside -12..+14.
    static std::optional<QString> zoneByteOf(int offsetHours);
    // The offset in hours between the phone's clock and a UTC time, by hour and day of month.
    static int offsetHours(const QDateTime& phone, const QDateTime& utc);
    // A 14-digit date and time that is a real one, or an invalid value.
    static QDateTime realDateTime(const QString& digits);
    // The zone label for a zone byte from the panel; nothing for "FF" or a byte that is none.
    static std::optional<QString> zoneLabelOf(const QString& zoneByte);
    // The whole hours east of UTC of a zone byte the panel reports; nothing for "FF", "80" and
    // bytes that are no zone.
    static std::optional<int> zoneHoursOf(const QString& zoneByte);
    // The moment the panel's clock shows: its wall time (14 digits) read in its zone; nothing
    // when the digits are no real date and time or the zone is none.
    static std::optional<QDateTime> panelInstant(const QString& digits, const QString& zoneByte);
    // Seconds the panel's clock is ahead of `now` (any zone), negative when behind; nothing
    // when panelInstant() has nothing.
    static std::optional<qint64> driftSeconds(const QString& digits, const QString& zoneByte,
                                              const QDateTime& now);
    // The drift line in the app's language: "Panel clock 2 min 5 s behind", "... on time".
    static QString driftText(const App& app, qint64 seconds);

Q_SIGNALS:
    void labelsChanged();
    void sourceChanged();
    void delaysChanged();
    void driftChanged();

protected:
    void setUp() override;

private:
    void onAnswer(const QStringList& args);
    void onPicked(const QStringList& args);
    void onRelayTime(const QString& data);
    void showDateTime(const QString& digits);
    void setDelay(int k, int seconds);
    void showUnread(const QString& setting) override;
    void rebuildTimeStr();
    void leaveFor(const QString& screen);
    void setSource(int source);
    void showDrift(const QString& digits);

    QStringList m_labels;
    QString m_textUTC;
    int m_source = None;
    bool m_waiting = false;
    QString m_nowUTC;
    QStringList m_setTimeValue;
    QString m_timeStrReady;
    std::optional<qint64> m_drift;
    // The zone byte of the panel's last clock report on this screen, "" before one.
    QString m_panelZone;
    std::array<int, 3> m_delays{30, 30, 30};
    std::array<int, 3> m_confirmed{30, 30, 30};
    std::array<int, 3> m_percent{12, 12, 12};
    std::array<bool, 3> m_touched{};
    bool m_toPicker = false;
    MyCheck m_phoneCheck{{24, [this](int) { tapPhoneTime(); }}};
    MyCheck m_relayCheck{{24, [this](int) { tapRelayTime(); }}};
};

// A picker of setting_page_2: up to three wheels under their headers and an OK button. OK hands
// the picked values to setting_page_2; the back arrow returns without change. A picker is built
// anew on each visit, so every visit starts at its first labels.
class ClockPicker : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(ClockPickerScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QStringList headers READ headers CONSTANT)
    // Each wheel in words for a screen reader, "%1" for its choice ("Hour %1"): the headers are
    // the panel's short marks ("hh:").
    Q_PROPERTY(QStringList spoken READ spoken CONSTANT)
    // A text beside a single wheel ("UTC"), "" for none.
    Q_PROPERTY(QString lead READ lead CONSTANT)
    Q_PROPERTY(vigil::MyPickerWheel* wheel1 READ wheel1 CONSTANT)
    Q_PROPERTY(vigil::MyPickerWheel* wheel2 READ wheel2 CONSTANT)
    Q_PROPERTY(vigil::MyPickerWheel* wheel3 READ wheel3 CONSTANT)
public:
    static constexpr qreal kWheelHeight = 200;

    QUrl qmlUrl() const override {
        return QUrl(QStringLiteral("qrc:/Vigil/screens/ClockPicker.qml"));
    }
    void hide() override;
    Q_INVOKABLE void back() override;
    Q_INVOKABLE virtual void ok() = 0;

    virtual QString title() const = 0;
    QStringList headers() const { return m_headers; }
    QStringList spoken() const { return m_spoken; }
    QString lead() const { return m_lead; }
    MyPickerWheel* wheel1() const { return m_wheels.value(0); }
    MyPickerWheel* wheel2() const { return m_wheels.value(1); }
    MyPickerWheel* wheel3() const { return m_wheels.value(2); }
    MyPickerWheel* wheel(int i) const { return m_wheels.value(i); }

protected:
    ClockPicker(App& app, QString name, QStringList headers, QStringList spoken, QString lead = {});
    void addWheel(QStringList labels, int startIndex, qreal width, const QString& align);
    // Hands the choice to setting_page_2 and returns to it.
    void pick(const QStringList& args);

private:
    QStringList m_headers;
    QStringList m_spoken;
    QString m_lead;
    QList<MyPickerWheel*> m_wheels;
    bool m_returning = false;
};

class setting_page_2_dateSet : public vigil::ClockPicker {
    Q_OBJECT
public:
    explicit setting_page_2_dateSet(App& app);
    QString title() const override;
    Q_INVOKABLE void ok() override;
    // The day that month has (a later day becomes the month's last), by the Gregorian calendar.
    static QString dayIn(const QString& year, const QString& month, const QString& day);
    // The year wheel: ten years either side of this one.
    static QStringList yearsAround(int year);
};

class setting_page_2_timeSet : public vigil::ClockPicker {
    Q_OBJECT
public:
    explicit setting_page_2_timeSet(App& app);
    QString title() const override;
    Q_INVOKABLE void ok() override;
};

class setting_page_2_utcSet : public vigil::ClockPicker {
    Q_OBJECT
public:
    explicit setting_page_2_utcSet(App& app);
    QString title() const override;
    Q_INVOKABLE void ok() override;
    QUrl qmlUrl() const override {
        return QUrl(QStringLiteral("qrc:/Vigil/screens/ZonePicker.qml"));
    }
    // "-12" ... "-1", "Auto", "+0" ... "+12".
    static QStringList zoneLabels();
    // The zone choice of a label: "80" for Auto, else the zone byte ("+8" 08, "-5" 85).
    static QString zoneChoiceOf(const QString& label);
};

} // namespace vigil
