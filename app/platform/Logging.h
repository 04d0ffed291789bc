#pragma once

#include <QLoggingCategory>

// The app's log, one category a part, each switched on and off with QT_LOGGING_RULES (for
// example QT_LOGGING_RULES="vigil.link.debug=true;vigil.cloud.debug=true"). Warnings show by
// default; debug and info lines only when asked for.
namespace vigil {
Q_DECLARE_LOGGING_CATEGORY(lcLink)   // vigil.link: the relay connection
Q_DECLARE_LOGGING_CATEGORY(lcCloud)  // vigil.cloud: the account service's and web server's HTTP
Q_DECLARE_LOGGING_CATEGORY(lcPush)   // vigil.push: the push channel
Q_DECLARE_LOGGING_CATEGORY(lcNotify) // vigil.notify: the desktop's notification service
Q_DECLARE_LOGGING_CATEGORY(lcDevice) // vigil.device: camera, QR finder, keychain libraries
Q_DECLARE_LOGGING_CATEGORY(lcFiles)  // vigil.files: the data folder and its record
Q_DECLARE_LOGGING_CATEGORY(lcUi)     // vigil.ui: the window, screens and texts
} // namespace vigil
