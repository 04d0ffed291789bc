#pragma once

#include "SettingsScreen.h"

#include <QVariantList>
#include <memory>
#include <optional>

namespace vigil {

// One on/off option as its row shows it: the switch's state and what touching it does.
class OptionRow : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OptionRow)
    QML_UNCREATABLE("made by its screen")
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(bool on READ on NOTIFY changed)
    // Under read-only access a cover over the switch takes its touches.
    Q_PROPERTY(bool covered READ covered CONSTANT)
    // Nothing reported yet: the switch shows no state and takes no change.
    Q_PROPERTY(bool unknown READ unknown NOTIFY changed)
    // A change on its way: the switch shows it dimmed until it is confirmed or undone.
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    // What a screen reader and the caption say of the state: "" when it is confirmed.
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
public:
    OptionRow(QString id, QString text, QString number, int position, bool covered, QObject* parent)
        : QObject(parent), m_id(std::move(id)), m_text(std::move(text)),
          m_number(std::move(number)), m_position(position), m_covered(covered) {}

    const QString& id() const { return m_id; }
    const QString& text() const { return m_text; }
    // The panel's option number ("01", "81", ...), "" for the push-repeat row.
    const QString& number() const { return m_number; }
    // Where the panel's answer reports it (1-12), 0 for the push-repeat row.
    int position() const { return m_position; }
    bool on() const { return m_on; }
    bool covered() const { return m_covered; }
    bool unknown() const { return m_unknown; }
    bool pending() const { return m_pending; }
    QString stateText() const {
        return m_pending ? pendingText : m_unknown ? unknownText : QString();
    }
    QString unknownText, pendingText; // in the screen's language
    void setUnknown(bool unknown) {
        m_unknown = unknown;
        Q_EMIT changed();
    }
    void setPending(bool pending) {
        m_pending = pending;
        Q_EMIT changed();
    }
    // Always tells the view, so that a switch the user moved is put back even to the same state.
    void setOn(bool on) {
        m_on = on;
        Q_EMIT changed();
    }

    std::function<void(bool)> onToggled;
    std::function<void()> onCovered;

    // The switch was flipped by a tap (write access). With no confirmed state to turn from, or a
    // change still on its way, the switch is put back and nothing is sent.
    Q_INVOKABLE void toggle(bool on) {
        if (m_unknown || m_pending) {
            setOn(m_on);
            return;
        }
        m_on = on;
        if (onToggled) onToggled(on);
    }
    // The cover over the switch was touched (read-only access).
    Q_INVOKABLE void cover() {
        if (onCovered) onCovered();
    }

    bool confirmed = true; // what the panel (or the service) last said

Q_SIGNALS:
    void changed();

private:
    QString m_id, m_text, m_number;
    int m_position;
    bool m_covered;
    bool m_on = true;
    bool m_unknown = false;
    bool m_pending = false;
};

// What the options screen and its alarm follow-up share: rows of switches that follow the
// panel's options answer by position, a write per switch, and the covers under read-only access.
class OptionsScreen : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(OptionsScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
public:
    static constexpr int kTurns = 3;

    QUrl qmlUrl() const override {
        return QUrl(QStringLiteral("qrc:/Vigil/screens/setting_page_3.qml"));
    }
    QString title() const;
    QVariantList rows() const;
    OptionRow* row(const QString& id) const;
    const QList<OptionRow*>& optionRows() const { return m_rows; }

protected:
    explicit OptionsScreen(App& app);
    OptionRow* addRow(const QString& text, const QString& number, int position);
    // The panel's answer for one position; returns the row it set, if this screen shows it.
    OptionRow* onOption(const QStringList& args);
    // Sends a switch's new state with the response timeout.
    void writeOption(OptionRow* row, bool on);
    void showUnread(const QString& setting) override;
    void showConfirmed(const QString& setting) override;

private:
    // The panel options' rows take their unknown and pending looks from the screen's lists.
    void syncLooks();

    QList<OptionRow*> m_rows;
};

// The panel's on/off options for this customer type, and the push-repeat switch of the account
// service as the last row.
class setting_page_3 : public vigil::OptionsScreen {
    Q_OBJECT
public:
    static constexpr int kReadDelayMs = 800;
    // A read of the service's settings that brought nothing is asked once more after this.
    static constexpr int kServiceReadAgainMs = 2000;

    explicit setting_page_3(App& app);

    // The option rows of a customer type, by text key, in the screen's order; the push-repeat row
    // is not listed.
    static QStringList rowsOf(const QString& customerType);
    bool alarmFollowUp() const { return m_alarmFollowUp; }

protected:
    void setUp() override;

private:
    void readPush();
    void onPushToggled(OptionRow* row, bool on);

    bool m_alarmFollowUp = false;
    bool m_pushAskedAgain = false;
};

// The three options that belong to the alarm option; they follow the answers while shown.
class setting_page_3_timePick_alarm : public vigil::OptionsScreen {
    Q_OBJECT
public:
    explicit setting_page_3_timePick_alarm(App& app);
    Q_INVOKABLE void back() override;

protected:
    void setUp() override;
};

// How often and how far apart a push notification is repeated, on the account service. The values
// shown are the service's: not read yet until it reports them, a released change shown as on its
// way until the service confirms it, and put back (with an alert) when it does not. Leaving writes
// nothing; a change already released is still sent, and its failure still said, after leaving.
class setting_page_3_timePick_push : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(PushRepeatScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString countLabel READ countLabel NOTIFY changed)
    Q_PROPERTY(QString intervalLabel READ intervalLabel NOTIFY changed)
    Q_PROPERTY(int countPercent READ countPercent NOTIFY changed)
    Q_PROPERTY(int intervalPercent READ intervalPercent NOTIFY changed)
    // The values shown, for a screen reader.
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int interval READ interval NOTIFY changed)
    // The service's settings have been read: only then is anything written.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // A released change is on its way to the service.
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    // What the sliders' values are not: "" when they are the service's, else not read yet or
    // on their way.
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
public:
    static constexpr int kReadAgainMs = setting_page_3::kServiceReadAgainMs;

    explicit setting_page_3_timePick_push(App& app);
    QUrl qmlUrl() const override {
        return QUrl(QStringLiteral("qrc:/Vigil/screens/PushRepeat.qml"));
    }
    Q_INVOKABLE void back() override;

    QString countLabel() const;
    QString intervalLabel() const;
    int countPercent() const { return m_countPercent; }
    int intervalPercent() const { return m_intervalPercent; }
    bool loaded() const { return m_loaded; }
    bool sending() const;
    QString stateText() const;
    int count() const { return m_count; }
    int interval() const { return m_interval; }

    // Slider 0 the repeat count, 1 the interval: touch-down, movement, release.
    Q_INVOKABLE void sliderBegan(int slider);
    Q_INVOKABLE void sliderMoved(int slider, int percent);
    Q_INVOKABLE void sliderEnded(int slider);

    static int countAt(int percent) { return std::max(1, std::clamp(percent, 0, 100) / 10); }
    static int intervalAt(int percent) { return std::clamp(percent, 0, 100) / 14 + 3; }

Q_SIGNALS:
    void changed();

protected:
    void setUp() override;

private:
    // The writes of this screen, one at a time; kept by the writes' callbacks as well, so that
    // they outlive the screen.
    struct Writes {
        int savedCount = 10, savedInterval = 3; // what the service last confirmed
        bool sending = false;
        std::optional<std::pair<int, int>> next; // released while another was on its way
    };
    void readConfig();
    void take(int count, int interval);
    static void sendTimes(App& app, const std::shared_ptr<Writes>& writes,
                          const QPointer<setting_page_3_timePick_push>& screen, int count,
                          int interval);

    std::shared_ptr<Writes> m_writes = std::make_shared<Writes>();
    int m_count = 10, m_interval = 3;
    int m_countPercent = 66, m_intervalPercent = 66;
    bool m_loaded = false;
    bool m_askedAgain = false;
    bool m_touched = false;
};

} // namespace vigil
