#pragma once

#include "QrDecoder.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

namespace vigil {

// The platform's QR-code scanner, opened over the screen by the screens that scan. It reports
// one text, or none when the user closes it. This base has no camera: it reads a picture file
// that the user picks instead, so that the whole flow works on a desktop without one.
// CameraQrScanner adds the camera.
class QrScanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool cameraActive READ cameraActive NOTIFY openChanged)
    Q_PROPERTY(bool pictureFailed READ pictureFailed NOTIFY pictureFailedChanged)
public:
    using Done = std::function<void(const QString& text)>;
    // No QR code holds more.
    static constexpr int kMaxText = 8192;

    explicit QrScanner(QObject* parent = nullptr);
    ~QrScanner() override;

    // Opens the scanner. done runs once: with the text of the code found, or with "" when
    // the scanner closes without one (also when another scan replaces this one). When context is
    // gone first, the scanner closes and nothing runs.
    void scan(Done done, const QObject* context);
    bool isOpen() const { return m_open; }
    bool cameraActive() const { return m_open && m_cameraRunning; }
    // The last picture the user picked held no readable code.
    bool pictureFailed() const { return m_pictureFailed; }

    // A code is in front of the camera: the scanner closes and reports its text. False (and
    // nothing reported) when the scanner is not open or the text is no QR code's.
    Q_INVOKABLE bool report(const QString& text);
    // Closes without a code.
    Q_INVOKABLE void cancel();
    // Reads a picture the user picked (a file address or a local path) as the camera would see
    // it: reports its code, or stays open with pictureFailed set.
    Q_INVOKABLE bool readPicture(const QUrl& file);
    // Decodes a picture file exactly as readPicture does, without reporting anything.
    static std::optional<QString> decodePicture(const QString& path,
                                                QrDecoder::Failure* why = nullptr);

    // Whether the scanner can use a camera on this device.
    virtual bool hasCamera() const { return false; }
    // The camera view hands over its video sink for the preview, and null when it goes.
    Q_INVOKABLE virtual void attachPreview(QObject* videoSink) { Q_UNUSED(videoSink); }

Q_SIGNALS:
    void openChanged();
    void pictureFailedChanged();

protected:
    // Starts the camera; false when there is none (the picture file is then the way).
    virtual bool startCamera() { return false; }
    virtual void stopCamera() {}

private:
    void close(const QString& text);
    void setPictureFailed(bool failed);

    bool m_open = false;
    bool m_cameraRunning = false;
    bool m_pictureFailed = false;
    Done m_done;
    QMetaObject::Connection m_contextGone;
};

} // namespace vigil
