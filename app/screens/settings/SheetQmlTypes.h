#pragma once

// The file picker of the sheet's open dialog lives below the screens: made known to QML by name.
#include <QtQml/qqml.h>

#include "FilePicker.h"

namespace vigil::qml {

struct FilePickerForeign {
    Q_GADGET
    QML_FOREIGN(vigil::FilePicker)
    QML_NAMED_ELEMENT(FilePicker)
    QML_UNCREATABLE("the platform's file picker")
};

} // namespace vigil::qml
