#pragma once

// The controls' Quick-free models, made known to QML by name so that their views are typed and
// qmllint can check them. Listed in the Vigil module's sources.
#include <QtQml/qqml.h>

#include "MyCheck.h"
#include "MyPickerWheel.h"
#include "MySwitch.h"

namespace vigil::qml {

struct MyCheckForeign {
    Q_GADGET
    QML_FOREIGN(vigil::MyCheck)
    QML_NAMED_ELEMENT(CheckModel)
    QML_UNCREATABLE("a screen makes its controls")
};

struct MySwitchForeign {
    Q_GADGET
    QML_FOREIGN(vigil::MySwitch)
    QML_NAMED_ELEMENT(SwitchModel)
    QML_UNCREATABLE("a screen makes its controls")
};

struct MyPickerWheelForeign {
    Q_GADGET
    QML_FOREIGN(vigil::MyPickerWheel)
    QML_NAMED_ELEMENT(PickerWheelModel)
    QML_UNCREATABLE("a screen makes its controls")
};

struct WheelChoiceForeign {
    Q_GADGET
    QML_FOREIGN(vigil::WheelChoice)
    QML_NAMED_ELEMENT(WheelChoice)
    QML_UNCREATABLE("part of a picker wheel")
};

} // namespace vigil::qml
