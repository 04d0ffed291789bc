#include "Names.h"

namespace vigil {
#define VIGIL_DEFINE_NAME(name) VIGIL_NAMES_FIRST const QString name = QStringLiteral(#name);
namespace page {
VIGIL_PAGES(VIGIL_DEFINE_NAME)
}
namespace hook {
VIGIL_HOOKS(VIGIL_DEFINE_NAME)
}
#undef VIGIL_DEFINE_NAME
} // namespace vigil
