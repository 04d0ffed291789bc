#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vigil::sim {

enum class PanelFamily { PN7214, RL940, S1 };

// "S" is an RL940, "S1" an S1, anything else a PN7214.
PanelFamily familyOf(const QString& deviceType);

// What one panel says in answer to a command or on its own.
struct PanelOutput {
    struct Answer {
        QString text; // command, length and data, e.g. "31020303"; the relay adds the identities
        bool toRequester; // a result for one user's request (AC..), not a report for everyone
    };
    QList<Answer> answers;
    QStringList events;   // for the account service's notifications
    bool changed = false; // the lasting state changed: store it

    void all(const QString& text) { answers.append({text, false}); }
    void requester(const QString& text) { answers.append({text, true}); }
    QStringList texts() const;
};

// A sensor put into a slot from outside (tests, demos): type code "00" empties the slot; an empty
// action gives the type's usual one.
struct SensorSeed {
    int slot = 0;
    QString type;
    QString action;
};

// A panel of one family: commands in, answers out, state as JSON. It has no clock of its own and no
// timers: every call is given the time, so a test can drive installer time-outs and recordings
// exactly.
class PanelEmulator {
public:
    static constexpr int kSlots = 64;
    static constexpr qint64 kInstallerIdleMs = 120 * 1000;
    // Codes are guessed per user: five wrong ones in a row make that user wait a minute, and the
    // others go on. Past 60 wrong codes within an hour from all users, a user who guessed wrong
    // within the hour waits until the hour has room, while one who did not (the master, its
    // installer) is still judged. The installer code and the old code of a code change count
    // alike.
    static constexpr qint64 kLockoutMs = 60 * 1000;
    static constexpr int kMaxWrongCodes = 5;
    static constexpr qint64 kGuessWindowMs = 3600 * 1000;
    static constexpr int kMaxWrongCodesPerHour = 60;
    static constexpr int kMaxRecordSeconds = 15;

    // panelId and deviceType as the account service keeps them. Starts as initialise({}) leaves it.
    PanelEmulator(const QString& panelId, const QString& deviceType);

    QString panelId() const { return m_id; }
    PanelFamily family() const { return m_family; }

    // A fresh panel: disarmed, areas on, codes "1234"/"5678", a sensor in every slot that has a
    // nickname (its type guessed from the name, nicknames in slot order) or a few default sensors
    // when none has one.
    void initialise(const QStringList& nicknames, qint64 nowMs);
    // Restores a stored state. Empty or damaged JSON gives false and leaves the state unchanged;
    // members that are missing or of the wrong kind keep their current value.
    bool restore(const QByteArray& json);
    QByteArray save() const;

    // One command from a bound user. userKey tells users apart (first 15 digits of the relay
    // identity), slot is the user's slot (1 master), who names the user in event texts.
    // codeAndData is the message text after the two identities, length byte checked by the caller.
    PanelOutput handle(const QString& userKey, int slot, const QString& who,
                       const QString& codeAndData, qint64 nowMs);

    // Things that happen at the panel itself.
    PanelOutput triggerSensor(int slot, const QString& nickname, qint64 nowMs);
    PanelOutput keypadState(int state, qint64 nowMs); // 1 disarm, 2 home, 3 arm, 9 panic
    // The sensor being learnt transmits: it takes the learning slot with this type code.
    PanelOutput sensorTransmits(const QString& typeCode, qint64 nowMs);
    // Puts a sensor into its slot, as if it had been enrolled: any type byte, an action code of
    // 00-02/10-12. False, and nothing changes, for a slot outside 1-64 or a bad code. A slot being
    // learnt stops being learnt. The caller stores the state.
    bool setSensor(const SensorSeed& seed);
    static bool isSensorSeed(const SensorSeed& seed);
    // The relay tells the panel its time zone ("8001" from the app).
    void setRelayZone(const QString& zoneByte);

    // Read-outs for tests and the relay.
    int state() const { return m_state; }
    QString area(int i) const { return m_areas.value(i - 1); }
    QString sensorType(int slot) const { return m_sensors.value(slot - 1); }
    QString action(int slot) const { return m_actions.value(slot - 1); }
    QString installerCode() const { return m_installerCode; }
    QString userCode() const { return m_userCode; }
    QString relayZone() const { return m_relayZone; }
    std::optional<int> learningSlot() const;
    bool inInstallerMode(const QString& userKey, qint64 nowMs) const;
    // Wrong codes judged within the hour before nowMs, from all users.
    int wrongCodesWithinHour(qint64 nowMs) const;
    // The type a sensor enrolled into this slot by the simulated installer walk gets.
    static QString demoSensorType(int slot);

    // Reports, as the panel sends them.
    QString stateReport() const; // "3101" + state
    QString areaReport() const;  // "6307" ...
    QString sensorReport() const;
    QString actionReport() const;
    QString optionsReport() const; // "300D" from PN7214, "300A" from RL940
    QString clockReport(qint64 nowMs) const;
    QString delaysReport() const;
    QString phonesReport() const;
    QString contactsReport() const;
    QString versionReport() const;

private:
    struct Voice {
        enum Kind { None, Play, Record } kind = None;
        int message = 0;
        qint64 startMs = 0;
        int seconds = 0;
    };

    bool supports(int command) const;
    // Whether this user's guess at a code is judged now, and what it turned out to be.
    bool mayGuess(const QString& userKey, qint64 nowMs);
    void guessed(const QString& userKey, bool right, qint64 nowMs);
    bool writeAllowed(const QString& userKey, qint64 nowMs, PanelOutput& out);
    // Sets the state and reports it to everyone ("3102" answer, or "5102" notice of the panel's
    // own), with the event text when the state really changed.
    void setState(int state, const QString& eventText, int count, bool notice, PanelOutput& out);
    int slotOf(int zone, int row) const;
    void settleVoice(qint64 nowMs, PanelOutput* out);

    // The commands: one handler each, and the table that picks it (PanelEmulator.cpp).
    struct Request;
    struct Commands;

    QString m_id;
    PanelFamily m_family;

    // Lasting state (saved).
    int m_state = 1;
    QStringList m_areas;                      // 4 x "03" on / "00" off
    QStringList m_sensors;                    // 64 type codes, "00" empty
    QStringList m_actions;                    // 64 action codes
    QList<QPair<QString, QString>> m_options; // option number -> "01"/"02", answer order
    qint64 m_clockOffsetMs = 0;               // panel clock minus the real one
    QString m_zone = QStringLiteral("FF");
    std::array<int, 3> m_delays{30, 20, 180};
    QStringList m_phones;                    // 6 x 16 dial half-bytes, F filled
    std::array<int, 4> m_voices{8, 5, 0, 0}; // recorded seconds, 0 empty
    QString m_sirenMode = QStringLiteral("02");
    int m_ringTime = 8;
    QList<QPair<QString, QString>> m_contacts; // input number -> value, "50".."54"
    int m_language = 1;
    QString m_installerCode = QStringLiteral("1234");
    QString m_userCode = QStringLiteral("5678");
    QString m_relayZone;

    // Passing state (a restart of the panel ends it).
    QString m_installer; // user key holding installer mode
    qint64 m_installerSeenMs = 0;
    struct Guesser {
        int inARow = 0;
        qint64 waitUntilMs = 0;
        qint64 lastWrongMs = 0;
    };
    QHash<QString, Guesser> m_guessers; // user key -> its guesses within the hour
    QList<qint64> m_wrongCodesMs;       // wrong codes within the hour, from all users
    int m_learnSlot = 0;
    Voice m_voice;
};

} // namespace vigil::sim
