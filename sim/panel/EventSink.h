#pragma once

#include <QString>

namespace vigil::sim {

// Where the panels' events go: the account service keeps them as notifications.
class EventSink {
public:
    virtual ~EventSink() = default;
    // A panel event (arming, disarming, alarm, sensor trigger...) in the panel's words, e.g.
    // "Armed by demo@vigil.test" or "#Alarm! Zone 3 Back door". The account service stores it as a
    // notification for every user bound to the panel (message = "yyyy-MM-dd HH:mm:ss" + " " + text:
    // characters 1-19 date and time, 21 on the text) and pushes it to their push channel.
    virtual void panelEvent(const QString& panelId, const QString& text) = 0;
};

} // namespace vigil::sim
