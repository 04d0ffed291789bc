#pragma once

#include "SheetApply.h"

class QObject;

namespace vigil {
class App;
}

namespace vigil::sheet {

// The applier's way to the bound panel and the account service, through the app:
// - a write goes out with App::askPanel (three busy turns, the settings screens' 3 s), its
//   answer is taken with AnswerWaits::whenAnswered and handed on after the answer has been
//   dispatched (so what it reports is drawn and stored first); no answer in time reopens the
//   link, as after a settings screen's write, and counts as timed out;
// - a push-repeat setting is changed with CloudApi::updateDeviceRepeat or updateDeviceTimes
//   (the other of count and interval as the service holds it), then read back with
//   getPushNotificationConfig: confirmed only when the service then holds the value.
// Nothing is called once `context` is gone.
Port appPort(App& app, QObject* context);

} // namespace vigil::sheet
