/*
 * Registers the account screens with the screen manager, from the title and first language choice
 * to sign-in, registration and recovery. Each line instantiates a template for one class, which
 * needs the complete type, so a screen added here needs its header included too.
 */
#include "ScreenRegistry.h"

#include "firstLanguage.h"
#include "forget.h"
#include "newPW_forget.h"
#include "sign_login.h"
#include "sign_register.h"
#include "theTitle.h"
#include "theTitle_turnBack.h"
#include "userChange.h"

namespace vigil {

void registerAccountScreens(ScreenManager& screens) {
    addScreen<theTitle_turnBack>(screens, QStringLiteral("theTitle_turnBack"));
    addScreen<theTitle>(screens, QStringLiteral("theTitle"));
    addScreen<firstLanguage>(screens, QStringLiteral("firstLanguage"));
    addScreen<sign_login>(screens, QStringLiteral("sign_login"));
    addScreen<userChange>(screens, QStringLiteral("userChange"));
    addScreen<sign_register>(screens, QStringLiteral("sign_register"));
    addScreen<forget>(screens, QStringLiteral("forget"));
    addScreen<newPW_forget>(screens, QStringLiteral("newPW_forget"));
}

} // namespace vigil
