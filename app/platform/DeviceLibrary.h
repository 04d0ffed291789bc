#pragma once

#include <QImage>
#include <QString>
#include <functional>

class QObject;

namespace vigil {

class CredentialStore;

// A camera and its preview, as the device library gives it. Pure interface, so that nothing of
// the app is copied into that library.
class CameraFeed {
public:
    // A frame's picture, made only when asked for: most frames only feed the preview.
    using Frame = std::function<void(const std::function<QImage()>& picture)>;
    virtual ~CameraFeed() = default;
    virtual bool hasCamera() const = 0;
    // Starts the default camera, its frames shown in preview (a QVideoSink, or null for none yet)
    // and handed to frame. False when there is no camera.
    virtual bool start(QObject* preview, Frame frame) = 0;
    // The preview's sink changed (null: it went away); frames keep coming either way.
    virtual void setPreview(QObject* preview) = 0;
    virtual void stop() = 0;
};

// The camera (Qt Multimedia), the QR code finder (ZXing) and the system keychain live in libraries
// of their own (libvigil_camera, libvigil_qrfinder, libvigil_keychain), each loaded the first time
// it is needed: the screens most people see first use none of them, and loading them costs
// start-up time and memory. Each call returns null (and warns once) when its library cannot be
// loaded.
namespace deviceLibrary {

// Whether any of them is loaded.
bool isLoaded();
// The text of the first QR code in a greyscale picture; false when there is none (or no library).
// Safe on any thread (the scanner decodes on one of its own).
bool findQr(const QImage& grey, QString* text);
CameraFeed* newCameraFeed();
CredentialStore* newKeychainStore(const QString& service);
// Whether a camera may be there at all, known without starting any multimedia back end.
bool mayHaveCamera();

} // namespace deviceLibrary
} // namespace vigil
