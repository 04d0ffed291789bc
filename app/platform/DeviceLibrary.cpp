#include "DeviceLibrary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLibrary>

#ifndef VIGIL_DEVICE_LIBRARY
#define VIGIL_DEVICE_LIBRARY "vigil_devices"
#endif

namespace vigil::deviceLibrary {

namespace {

bool s_loaded = false;

QLibrary* library() {
    static QLibrary* lib = [] {
        // Beside the program first (the app, the tests), then where the build put it.
        QStringList candidates;
        if (QCoreApplication::instance()) {
            const QString dir = QCoreApplication::applicationDirPath();
            candidates << dir + QStringLiteral("/libvigil_devices.so")
                       << dir + QStringLiteral("/../bin/libvigil_devices.so");
        }
        candidates << QStringLiteral(VIGIL_DEVICE_LIBRARY);
        auto* l = new QLibrary; // never unloaded: the objects it made live on
        l->setLoadHints(QLibrary::PreventUnloadHint);
        for (const QString& path : candidates) {
            if (path.startsWith(QLatin1Char('/')) && !QFile::exists(path)) continue;
            l->setFileName(path);
            if (l->load()) {
                s_loaded = true;
                return l;
            }
        }
        qWarning().noquote() << "vigil: the device library (camera, QR codes, keychain) is missing:"
                             << l->errorString();
        return l;
    }();
    return lib;
}

template <typename F> F resolve(const char* name) {
    QLibrary* lib = library();
    return s_loaded ? reinterpret_cast<F>(lib->resolve(name)) : nullptr;
}

} // namespace

bool isLoaded() {
    return s_loaded;
}

bool findQr(const QImage& grey, QString* text) {
    static const auto fn = resolve<bool (*)(const QImage*, QString*)>("vigil_findQr");
    return fn && fn(&grey, text);
}

CameraFeed* newCameraFeed() {
    static const auto fn = resolve<CameraFeed* (*)()>("vigil_newCameraFeed");
    return fn ? fn() : nullptr;
}

CredentialStore* newKeychainStore(const QString& service) {
    static const auto fn = resolve<CredentialStore* (*)(const QString*)>("vigil_newKeychainStore");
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
