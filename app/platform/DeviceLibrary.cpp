#include "DeviceLibrary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <atomic>

#include "Logging.h"

#ifndef VIGIL_DEVICE_LIBRARY_DIR
#define VIGIL_DEVICE_LIBRARY_DIR ""
#endif
#ifndef VIGIL_DEVICE_LIBRARY_FROM_BIN
#define VIGIL_DEVICE_LIBRARY_FROM_BIN "../lib/vigil"
#endif

namespace vigil::deviceLibrary {

namespace {

std::atomic<bool> s_loaded = false;

// One library per part, so that the keychain does not bring Qt Multimedia along.
QLibrary* library(const QString& name) {
    // The QR finder is asked for on the scanner's own thread, the others on the GUI thread.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    // Never unloaded, never freed: the objects they made live until the end.
    static auto* const libraries = new QHash<QString, QLibrary*>;
    if (QLibrary* known = libraries->value(name)) return known->isLoaded() ? known : nullptr;
    // Where the installation put them beside the program's folder first, then beside the
    // program (the build's app, the tests), then where the build put it.
    const QString file = QStringLiteral("lib%1.so").arg(name);
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        candidates << QDir::cleanPath(dir + QStringLiteral("/" VIGIL_DEVICE_LIBRARY_FROM_BIN "/") +
                                      file)
                   << dir + QLatin1Char('/') + file << dir + QStringLiteral("/../bin/") + file;
    }
    candidates << QStringLiteral(VIGIL_DEVICE_LIBRARY_DIR "/") + file << file;
    auto* l = new QLibrary;
    l->setLoadHints(QLibrary::PreventUnloadHint);
    libraries->insert(name, l);
    for (const QString& path : candidates) {
        if (path.startsWith(QLatin1Char('/')) && !QFile::exists(path)) continue;
        l->setFileName(path);
        if (l->load()) {
            s_loaded = true;
            qCDebug(lcDevice, "loaded %s", qPrintable(path));
            return l;
        }
    }
    qCWarning(lcDevice, "the device library %s is missing: %s", qPrintable(file),
              qPrintable(l->errorString()));
    return nullptr;
}

template <typename F> F resolve(const char* library, const char* name) {
    QLibrary* lib = deviceLibrary::library(QString::fromLatin1(library));
    return lib ? reinterpret_cast<F>(lib->resolve(name)) : nullptr;
}

} // namespace

bool isLoaded() {
    return s_loaded;
}

bool findQr(const QImage& grey, QString* text) {
    static const auto fn =
        resolve<bool (*)(const QImage*, QString*)>("vigil_qrfinder", "vigil_findQr");
    return fn && fn(&grey, text);
}

CameraFeed* newCameraFeed() {
    static const auto fn = resolve<CameraFeed* (*)()>("vigil_camera", "vigil_newCameraFeed");
    return fn ? fn() : nullptr;
}

CredentialStore* newKeychainStore(const QString& service) {
    static const auto fn =
        resolve<CredentialStore* (*)(const QString*)>("vigil_keychain", "vigil_newKeychainStore");
    return fn ? fn(&service) : nullptr;
}

bool mayHaveCamera() {
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    // A camera on Linux is a video device node; without one, the back end has nothing to find.
    return !QDir(QStringLiteral("/dev"))
                .entryList({QStringLiteral("video*")}, QDir::System)
                .isEmpty();
#else
    return true;
#endif
}

} // namespace vigil::deviceLibrary
