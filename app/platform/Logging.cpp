/*
 * Gives each category declared in the header its one definition; the QtWarningMsg argument keeps
 * debug and info lines off until a rule enables them.
 */
#include "Logging.h"

namespace vigil {
Q_LOGGING_CATEGORY(lcLink, "vigil.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCloud, "vigil.cloud", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPush, "vigil.push", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNotify, "vigil.notify", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDevice, "vigil.device", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "vigil.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "vigil.ui", QtWarningMsg)
} // namespace vigil
