#pragma once

// The real window on an in-process simulator, in one of the six languages: the base of the UI
// tests that drive whole screens.
#include "SimFixture.h"
#include "UiRig.h"

#include <functional>
#include <memory>

namespace vigil::test {

struct SimUi {
    Sim s;
    std::unique_ptr<UiRig> ui;

    // Starts the simulator and opens the window; probes stand in for the screens they name.
    bool start(int language, const QStringList& probes = {}) {
        if (!s.start()) return false;
        ui = std::make_unique<UiRig>(s.relay(), s.api(), s.web());
        if (!probes.isEmpty()) ui->t.probes(probes);
        ui->t->record().myLanguage = language;
        ui->t->setLanguage(language);
        return ui->open();
    }
    TestApp& t() { return ui->t; }
    bool until(const std::function<bool()>& cond, qint64 ms = 3000) {
        return vigil::test::until(ui->t, cond, ms);
    }
    QStringList visibleNames() { return ui->visibleNames(); }
    // Opens a screen and lets it finish its opening: false if the busy indicator does not end
    // within ms of the app's time.
    bool show(const QString& page, qint64 ms = 3000) {
        t()->goTo(page);
        const bool idle = until([this] { return !t()->busy().isVisible(); }, ms);
        ui->settle();
        return idle;
    }
};

} // namespace vigil::test
