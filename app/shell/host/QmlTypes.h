#pragma once

// The shell's Quick-free types, made known to QML by name so that views are typed and qmllint can
// check them.
#include <QtQml/qqml.h>

#include "Alerts.h"
#include "App.h"
#include "BusyIndicator.h"
#include "Names.h"
#include "RowItem.h"
#include "Screen.h"
#include "ScreenManager.h"

namespace vigil::qml {

// The shared names, read by name in QML: Names.SlideLeft.
namespace NamesForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(vigil::names)
QML_NAMED_ELEMENT(Names)
} // namespace NamesForeign

struct AppForeign {
    Q_GADGET
    QML_FOREIGN(vigil::App)
    QML_NAMED_ELEMENT(App)
    QML_UNCREATABLE("the shell makes the App")
};

struct ScreenForeign {
    Q_GADGET
    QML_FOREIGN(vigil::Screen)
    QML_NAMED_ELEMENT(ScreenObject)
    QML_UNCREATABLE("screens are made by the screen manager")
};

struct ScreenManagerForeign {
    Q_GADGET
    QML_FOREIGN(vigil::ScreenManager)
    QML_NAMED_ELEMENT(ScreenManager)
    QML_UNCREATABLE("part of the App")
};

struct BusyIndicatorForeign {
    Q_GADGET
    QML_FOREIGN(vigil::BusyIndicator)
    QML_NAMED_ELEMENT(BusyModel)
    QML_UNCREATABLE("part of the App")
};

struct AlertsForeign {
    Q_GADGET
    QML_FOREIGN(vigil::Alerts)
    QML_NAMED_ELEMENT(Alerts)
    QML_UNCREATABLE("part of the App")
};

struct RowItemForeign {
    Q_GADGET
    QML_FOREIGN(vigil::RowItem)
    QML_NAMED_ELEMENT(RowItem)
    QML_UNCREATABLE("rows belong to their screen")
};

} // namespace vigil::qml
