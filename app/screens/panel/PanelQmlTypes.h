#pragma once

// Types of the event list's view that live below the screens, made known to QML by name.
#include <QtQml/qqml.h>

#include "FileSaver.h"

namespace vigil::qml {

struct FileSaverForeign {
    Q_GADGET
    QML_FOREIGN(vigil::FileSaver)
    QML_NAMED_ELEMENT(FileSaver)
    QML_UNCREATABLE("the platform's file saver")
};

} // namespace vigil::qml
