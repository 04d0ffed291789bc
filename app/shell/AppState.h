#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace vigil {

// The named state that every screen shares. The members carry the names the whole app uses for
// them, underscores included.
struct AppState {
    int _l = 1;
    QString _nowPage;
    QString _myID;
    QString _myDeviceID;
    QString _myDeviceName;
    QString _myDeviceType;
    QString _myCustomerType;
    QString _myStatus;
    QString _myPW; // never shown or logged
    int _myOnlyRead = 1;
    int codeTime_sss = 60;
    int _myArm = 1;
    int mainMenuWaiting = 0;
    // The last state the panel reported in this run, and whose (0: none yet): the main menu shows
    // it, marked unconfirmed, until the panel answers again.
    int reportedArm = 0;
    QString reportedPanel;
    // Counts sign-in attempts: only the latest one's answer signs in.
    int signInGeneration = 0;
    // A short word of success that the next screen shows once (then cleared).
    QString doneNote;
    int loginInInIn = 0;
    int _pushGOT = 0;
    QString _myGCM;
    QString _myAPNS;
    QString _myPlatform;
    QString _nowVer = QStringLiteral("v1.05");
    QString _serverVer;
    QStringList _zone_FF = QStringList(64, QStringLiteral("00"));
    QStringList _action_FF = QStringList(64, QStringLiteral("01"));
    QStringList _nick_FF = QStringList(64, QString());

    // Everything but the password, for the automation door and diagnostics.
    QJsonObject toJson() const;
};

} // namespace vigil
