#pragma once

// Types of the device screens' views that live below the screens: made known to QML by name so
// that the views are typed and qmllint checks them.
#include <QtQml/qqml.h>

#include "QrScanner.h"

namespace vigil::qml {

struct QrScannerForeign {
    Q_GADGET
    QML_FOREIGN(vigil::QrScanner)
    QML_NAMED_ELEMENT(QrScanner)
    QML_UNCREATABLE("the platform's scanner")
};

} // namespace vigil::qml
