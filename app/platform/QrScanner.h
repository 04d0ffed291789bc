#pragma once

#include "QrDecoder.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <functional>

namespace vigil {

// The platform's QR-code scanner, opened over the screen by the screens that scan. It reports
// one text, or none when the user closes it. This base has no camera: it reads a picture file
// that the user picks instead, so that the whole flow works on a desktop without one.
// CameraQrScanner adds the camera. Pictures are decoded on a thread of the scanner's own, so that
// the screen stays alive while the finder works; what comes back after its scan closed is dropped.
class QrScanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool cameraActive READ cameraActive NOTIFY openChanged)
    Q_PROPERTY(bool pictureFailed READ pictureFailed NOTIFY pictureFailedChanged)
public:
    using Done = std::function<void(const QString& text)>;
    using Decoded = std::function<void(const QrDecoder::Outcome& outcome)>;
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
    // it: once decoded, reports its code, or stays open with pictureFailed set. False when the
    // scanner is not open. A picture picked later takes over from one still being decoded.
    Q_INVOKABLE bool readPicture(const QUrl& file);
    // Decodes a picture file exactly as readPicture does, without reporting anything.
    static std::optional<QString> decodePicture(const QString& path,
                                                QrDecoder::Failure* why = nullptr);
    // The same on the scanner's thread: done gets the outcome back on this one, unless context
    // (or the scanner) is gone first.
    void decodePictureLater(const QString& path, const QObject* context, Decoded done);
    // Some decoding has not come back yet.
    bool isDecoding() const { return m_decoding > 0; }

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
    // Runs work on the scanner's thread; done gets its outcome back on this one, unless context
    // is gone first.
    void runLater(std::function<QrDecoder::Outcome()> work, const QObject* context, Decoded done);
    // Changes whenever a scan opens or closes, and with every picture read: a result that
    // started under another ticket belongs to nobody now.
    quint64 ticket() const { return m_ticket; }

private:
    void close(const QString& text);
    void setPictureFailed(bool failed);

    bool m_open = false;
    bool m_cameraRunning = false;
    bool m_pictureFailed = false;
    Done m_done;
    QMetaObject::Connection m_contextGone;
    quint64 m_ticket = 0;
    int m_decoding = 0;
    // Last, so that it goes first: its destructor waits for the decoding under way, which holds
    // nothing of the scanner.
    QThreadPool m_pool;
};

} // namespace vigil
