#pragma once

#include "QrScanner.h"

#include <QPointer>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace vigil {

// The scanner with the device's camera (Qt Multimedia): frames are decoded with ZXing while it
// is open, a few per second, and the first code found is reported. Without a camera it is the
// picture-file scanner of its base.
class CameraQrScanner : public QrScanner {
    Q_OBJECT
public:
    // One frame in this many is decoded; the rest only feed the preview.
    static constexpr int kFrameStride = 6;
    // Frames are scaled down to this before decoding.
    static constexpr int kFrameSide = 960;

    explicit CameraQrScanner(QObject* parent = nullptr);
    ~CameraQrScanner() override;

    bool hasCamera() const override;
    void attachPreview(QObject* videoSink) override;

    // One camera frame; decoded when its turn comes.
    void onFrame(const QVideoFrame& frame);

protected:
    bool startCamera() override;
    void stopCamera() override;

private:
    void listenTo(QVideoSink* sink);

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_ownSink;
    QPointer<QVideoSink> m_preview;
    QMetaObject::Connection m_frames;
    int m_frameCount = 0;
};

} // namespace vigil
