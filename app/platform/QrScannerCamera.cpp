#include "QrScannerCamera.h"

namespace vigil {

CameraQrScanner::CameraQrScanner(QObject* parent) : QrScanner(parent) {}

CameraQrScanner::~CameraQrScanner() {
    if (m_feed) m_feed->stop();
}

CameraFeed* CameraQrScanner::feed() const {
    if (!m_feed && deviceLibrary::mayHaveCamera()) m_feed.reset(deviceLibrary::newCameraFeed());
    return m_feed.get();
}

bool CameraQrScanner::hasCamera() const {
    const CameraFeed* f = feed();
    return f && f->hasCamera();
}

bool CameraQrScanner::startCamera() {
    CameraFeed* f = feed();
    if (!f) return false;
    m_frameCount = 0;
    return f->start(m_preview,
                    [this](const std::function<QImage()>& picture) { onFrame(picture); });
}

void CameraQrScanner::stopCamera() {
    if (m_feed) m_feed->stop();
}

void CameraQrScanner::attachPreview(QObject* videoSink) {
    m_preview = videoSink;
    if (m_feed && cameraActive()) m_feed->setPreview(videoSink);
}

void CameraQrScanner::onFrame(const std::function<QImage()>& picture) {
    if (!isOpen()) return;
    if (m_frameCount++ % kFrameStride != 0) return;
    QImage image = picture();
    if (image.isNull()) return;
    if (std::max(image.width(), image.height()) > kFrameSide)
        image = image.scaled(kFrameSide, kFrameSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (const std::optional<QString> text = QrDecoder::decode(image); text && !text->isEmpty())
        report(*text);
}

} // namespace vigil
