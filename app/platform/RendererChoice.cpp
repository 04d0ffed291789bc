#include "RendererChoice.h"

#include <QDir>

#include <algorithm>
#include <initializer_list>

namespace vigil {

namespace {
bool isSet(const QString& flag) {
    return !flag.isEmpty() && flag != QLatin1String("0") &&
           flag.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// Whether dir holds a device whose name starts with one of the prefixes (and then a digit, where
// digit is set). Compared by hand: a name filter is a regular expression, compiled at start for
// this alone.
bool hasDevice(const QString& dir, std::initializer_list<QLatin1String> prefixes, bool digit) {
    const QStringList names = QDir(dir).entryList(QDir::System);
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        return std::any_of(prefixes.begin(), prefixes.end(), [&](QLatin1String prefix) {
            return name.startsWith(prefix, Qt::CaseInsensitive) &&
                   (!digit || (name.size() > prefix.size() && name[prefix.size()] >= u'0' &&
                               name[prefix.size()] <= u'9'));
        });
    });
}
} // namespace

RendererFacts RendererFacts::ofThisMachine() {
    RendererFacts f;
    f.platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    f.rhiBackend = qEnvironmentVariable("QSG_RHI_BACKEND");
    f.quickBackend = qEnvironmentVariable("QT_QUICK_BACKEND");
    f.alwaysSoftware = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE");
    f.galliumDriver = qEnvironmentVariable("GALLIUM_DRIVER");
    f.graphicsDevice = hasDevice(QStringLiteral("/dev/dri"),
                                 {QLatin1String("card"), QLatin1String("renderD")}, false) ||
                       hasDevice(QStringLiteral("/dev"), {QLatin1String("nvidia")}, true);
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
