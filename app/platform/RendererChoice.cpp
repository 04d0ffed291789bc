#include "RendererChoice.h"

#include <QDir>

namespace vigil {

namespace {
bool isSet(const QString& flag) {
    return !flag.isEmpty() && flag != QLatin1String("0") &&
           flag.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}
} // namespace

RendererFacts RendererFacts::ofThisMachine() {
    RendererFacts f;
    f.platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    f.rhiBackend = qEnvironmentVariable("QSG_RHI_BACKEND");
    f.quickBackend = qEnvironmentVariable("QT_QUICK_BACKEND");
    f.alwaysSoftware = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE");
    f.galliumDriver = qEnvironmentVariable("GALLIUM_DRIVER");
    f.graphicsDevice =
        !QDir(QStringLiteral("/dev/dri"))
             .entryList({"card*", "renderD*"}, QDir::System)
             .isEmpty() ||
        !QDir(QStringLiteral("/dev")).entryList({"nvidia[0-9]*"}, QDir::System).isEmpty();
    return f;
}

QString chosenRenderer(const RendererFacts& f) {
    if (!f.rhiBackend.isEmpty() || !f.quickBackend.isEmpty()) return {};
    // Platforms whose windows Qt draws with OpenGL by default; the rest choose for themselves.
    const QString platform = f.platform.section(QLatin1Char(':'), 0, 0);
    if (!platform.isEmpty() && platform != QLatin1String("xcb") &&
        !platform.startsWith(QLatin1String("wayland")) && platform != QLatin1String("eglfs"))
        return {};
    const bool rasteriser = isSet(f.alwaysSoftware) ||
                            f.galliumDriver == QLatin1String("llvmpipe") ||
                            f.galliumDriver == QLatin1String("softpipe");
    if (rasteriser || !f.graphicsDevice) return QStringLiteral("software");
    return {};
}

} // namespace vigil
