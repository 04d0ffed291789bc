#pragma once

#include "HookRegistry.h"
#include "Names.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vigil {

// The panel snapshots of the record, by member name (defined once, in Dispatcher.cpp).
namespace snapshot {
#define VIGIL_SNAPSHOTS(X)                                                                         \
    X(mainMenu, "mySave_page_mM")                                                                  \
    X(zones, "mySave_page_1")                                                                      \
    X(delays, "mySave_page_2")                                                                     \
    X(options, "mySave_page_3")                                                                    \
    X(phones, "mySave_page_4")                                                                     \
    X(voice, "mySave_page_5")                                                                      \
    X(sirenMode, "mySave_page_6_1")                                                                \
    X(sirenTime, "mySave_page_6_2")                                                                \
    X(contacts, "mySave_page_7")                                                                   \
    X(actions, "mySave_page_8")                                                                    \
    X(language, "mySave_page_9")
#define VIGIL_DECLARE_SNAPSHOT(name, member) extern const QString name;
VIGIL_SNAPSHOTS(VIGIL_DECLARE_SNAPSHOT)
#undef VIGIL_DECLARE_SNAPSHOT
} // namespace snapshot

// What the dispatcher needs of the shell: the named shared state, the record's snapshots and the
// app-wide services. The shell implements it; the dispatcher never knows a screen by its type.
class DispatchHost {
public:
    virtual ~DispatchHost() = default;
    virtual QString nowPage() const = 0;
    virtual QString myID() const = 0;
    virtual QString myDeviceID() const = 0; // `_myDeviceID`: the bound panel
    virtual int myOnlyRead() const = 0;
    virtual void setMyOnlyRead(int value) = 0;
    virtual void setCodeTime(int seconds) = 0;
    virtual int loginInInIn() const = 0;
    virtual QStringList& zoneTable() = 0;   // `_zone_FF`
    virtual QStringList& actionTable() = 0; // `_action_FF`
    virtual HookRegistry& hooks() = 0;      // `_myFunc`

    virtual QString snapshot(const QString& member) const = 0;
    virtual void storeSnapshot(const QString& member, const QString& message) = 0;

    virtual void checkLogin() = 0; // `func_checklogin`
    // A frame from the bound panel or the relay reached this user: the waits it answers end, and
    // the busy indicator goes once none is left.
    virtual void answerArrived(const QString& m) = 0;
    // That frame has been dispatched: what it should have confirmed and did not goes back.
    virtual void answerDispatched() {}
    virtual void settingTimerCancel() = 0;
    virtual void alert(TextKey key, std::function<void()> onOk = {}) = 0;
    virtual void alertText(const QString& text, std::function<void()> onOk = {}) = 0;
    virtual void goTo(const QString& page, Transition transition = Transition::None) = 0;
    // Encodes the message text and writes it to the link.
    virtual void sendMessage(const QString& text) = 0;
    // A frame from `source` reached this user (before its rules run).
    virtual void heardFrom(const QString& source) { Q_UNUSED(source); }
};

// The receive handler `SocCallBack` and the dispatcher `setValueFunc`.
class Dispatcher {
public:
    static inline const QString kBroadcast = QStringLiteral("FFFFFFFFFFFFFFFF");
    static inline const QString kZero = QStringLiteral("0000000000000000");

    explicit Dispatcher(DispatchHost& host) : m_host(host) {}

    // One line from the link (or the closed notice).
    void SocCallBack(const QString& line, const QString& second = QString());
    // Dispatches one message text.
    void setValueFunc(const QString& m);

    // Whether a frame from `source` may change what the screens show: the bound panel's and the
    // relay's own; a stranger's only where it is a ping or a master's removal notice, which the
    // relay checks itself.
    static bool fromTrustedSource(const QString& m, const QString& boundPanel);

    // Fields of a message text by hex position, 1-based and inclusive; past the end reads "".
    static QString field(const QString& m, int from, int to);
    static QString dataOf(const QString& m);
    static QString dataByte(const QString& data, int k);

private:
    void applyRules(const QString& m);
    DispatchHost& m_host;
};

} // namespace vigil
