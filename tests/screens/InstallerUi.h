#pragma once

// The installer's screens in the real window against an in-process simulator: signed in, the
// installer code given, then any settings screen opened, driven through the automation door.
#include "SimFixture.h"
#include "SimUi.h"

#include <QJsonArray>

namespace vigil::test {

struct InstallerUi : SimUi {
    bool open(int language, const QString& email = QStringLiteral("demo@vigil.test"),
              const QString& password = QStringLiteral("demo1234")) {
        if (!start(language) || !signIn(ui->t, email, password)) return false;
        until([] { return false; }, 300);
        return true;
    }
    // Gives the installer code on the code screen and waits for the settings menu.
    bool writeAccess() {
        t()->goTo(QStringLiteral("code_check"));
        QMetaObject::invokeMethod(t()->screens().current(), "ok", Q_ARG(QString, "1234"));
        return until([&] { return ui->page() == QLatin1String("setting_menu"); });
    }
    // A command of the door that needs the app's frames to run (a finger on a wheel).
    QJsonObject drive(const QJsonObject& command, qint64 maxAppMs = 30000) {
        QJsonObject answer;
        bool done = false;
        ui->door->handle(command, [&](const QJsonObject& a) {
            answer = a;
            done = true;
        });
        for (qint64 ms = 0; !done && ms < maxAppMs; ms += 17) {
            QTest::qWait(1);
            t().clock.advance(17);
        }
        return done ? answer : QJsonObject{{"ok", false}, {"error", "no answer"}};
    }
    // Takes the picture and returns the layout's problems, or what is missing.
    QStringList look(const QString& name, const QStringList& named) {
        QStringList problems;
        const QStringList names = visibleNames();
        for (const QString& n : named)
            if (!names.contains(n)) problems << n + " missing from " + names.join(',');
        if (ui->shoot(name).isEmpty()) problems << "no picture";
        return problems + ui->layoutProblems();
    }
};

} // namespace vigil::test
