#pragma once

#include "DeviceLibrary.h"
#include "QrScanner.h"

#include <QPointer>
#include <memory>

namespace vigil {

// The scanner with the device's camera: frames are decoded while it is open, a few per second and
// one at a time, and the first code found is reported. The camera (and with it the multimedia back
// end) is only loaded and started when a scan is asked for and a camera may be there; without one
// it is the picture-file scanner of its base.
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

    // One camera frame; its picture is made (here) and decoded (on the scanner's thread) only when
    // its turn comes.
    void onFrame(const std::function<QImage()>& picture);

protected:
    bool startCamera() override;
    void stopCamera() override;

private:
    CameraFeed* feed() const;

    mutable std::unique_ptr<CameraFeed> m_feed;
    QPointer<QObject> m_preview;
    int m_frameCount = 0;
    bool m_frameInFlight = false;
};

} // namespace vigil
