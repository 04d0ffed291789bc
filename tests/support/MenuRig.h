#pragma once

// The main menu headless on the test relay's link, for the screen tests that follow what the
// panel answers frame by frame.
#include "ScreenRegistry.h"
#include "TestApp.h"
#include "TestRelay.h"
#include "mainMenu.h"

namespace vigil::test {

// A signed-in user as the sign-in screen leaves one, without a sign-in screen.
inline void setSignedIn(TestApp& t, const QString& myID, const QString& deviceID,
                        const QString& family = QStringLiteral("PN7214")) {
    AppState& s = t->state();
    s._myID = myID;
    s._myDeviceID = deviceID;
    s._myDeviceType = family;
    s._myStatus = QStringLiteral("master");
}

// The master `myID` of panel `deviceID` on the main menu, on the test relay's link (open before
// the menu is), the app's clock the test's; the service is not there.
struct MenuOnRelay {
    TestRelay relay;
    TestApp t{relay.port()};
    // With probe screens for `probes`.
    bool open(const QString& myID, const QString& deviceID, const QStringList& probes = {}) {
        t.build();
        registerScreens(t->screens());
        t.probes(probes);
        setSignedIn(t, myID, deviceID);
        t->manageTime();
        if (!relay.waitForConnections(1)) return false;
        t->goTo(page::mainMenu);
        return true;
    }
    mainMenu* menu() { return qobject_cast<mainMenu*>(t->screens().current()); }
};

} // namespace vigil::test
