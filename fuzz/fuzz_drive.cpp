// The drive door's commands, one JSON line each, against the real window and screens: any line
// gets one answer with an "ok" member, and nothing it names can crash the app. Commands that
// write files, end the program or wait on the clock are left out of the run.
#include "FuzzSupport.h"
#include "UiRig.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VigilPlugin)

using namespace vigil;

extern "C" void vigilFuzzTeardown();

namespace {
test::UiRig* g_rig = nullptr;

test::UiRig* rig() {
    if (!g_rig) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        fuzz::ensureApplication<QGuiApplication>();
        g_rig = new test::UiRig;
        FUZZ_CHECK(g_rig->open());
        // libFuzzer ends by exit(): the window and the app go first, as in the replay.
        std::atexit([] { delete std::exchange(g_rig, nullptr); });
    }
    return g_rig;
}
} // namespace

extern "C" void vigilFuzzTeardown() {
    delete std::exchange(g_rig, nullptr);
    delete QCoreApplication::instance();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    test::UiRig* r = rig();
    const QList<QByteArray> lines = fuzz::bytes(data, size).split('\n');
    int run = 0;
    for (const QByteArray& line : lines) {
        if (++run > 8) break;
        const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
        QJsonObject command =
            doc.isObject() ? doc.object() : QJsonObject{{"cmd", "__bad"}, {"why", "not JSON"}};
        const QString cmd = command.value("cmd").toString();
        if (cmd == QLatin1String("screenshot") || cmd == QLatin1String("quit") ||
            cmd == QLatin1String("wait") || cmd == QLatin1String("frame") ||
            cmd.startsWith(QLatin1String("scan")))
            continue;
        bool answered = false;
        r->door->handle(command, [&answered](const QJsonObject& answer) {
            FUZZ_CHECK(answer.contains(QLatin1String("ok")));
            answered = true;
        });
        FUZZ_CHECK(answered);
        QCoreApplication::processEvents();
    }
    return 0;
}
