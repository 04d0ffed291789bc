/*
 * Turns the shared state into one flat JSON object, each value filed under its member's own name.
 */
#include "AppState.h"

#include <QJsonArray>

namespace vigil {

// Left out are _myPW, reportedArm, reportedPanel, signInGeneration and doneNote; a new member
// shows up only once it is listed here. The three _FF lists become arrays in their list order.
QJsonObject AppState::toJson() const {
    return {
        {"_l", _l},
        {"_nowPage", _nowPage},
        {"_myID", _myID},
        {"_myDeviceID", _myDeviceID},
        {"_myDeviceName", _myDeviceName},
        {"_myDeviceType", _myDeviceType},
        {"_myCustomerType", _myCustomerType},
        {"_myStatus", _myStatus},
        {"_myOnlyRead", _myOnlyRead},
        {"codeTime_sss", codeTime_sss},
        {"_myArm", _myArm},
        {"mainMenuWaiting", mainMenuWaiting},
        {"loginInInIn", loginInInIn},
        {"_pushGOT", _pushGOT},
        {"_myGCM", _myGCM},
        {"_myAPNS", _myAPNS},
        {"_myPlatform", _myPlatform},
        {"_nowVer", _nowVer},
        {"_serverVer", _serverVer},
        {"_zone_FF", QJsonArray::fromStringList(_zone_FF)},
        {"_action_FF", QJsonArray::fromStringList(_action_FF)},
        {"_nick_FF", QJsonArray::fromStringList(_nick_FF)},
    };
}

} // namespace vigil
