/*
 * Turns camera frames into the texts of a QR scan. startCamera() gives the feed a callback into
 * onFrame(), which picks some frames and has them scaled and decoded through runLater() of the
 * base. The outcome returns to this object's thread and goes to report(), which closes the scan.
 * The feed is made on first need and kept for later scans.
 */
#include "QrScannerCamera.h"

namespace vigil {

CameraQrScanner::CameraQrScanner(QObject* parent) : QrScanner(parent) {}

CameraQrScanner::~CameraQrScanner() {
    // Once this destructor is done, the base can no longer reach this class's stopCamera(), so the
    // feed is stopped here.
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
    // Counting from 0 gives the first frame its turn at once, then frames 6, 12 and so on.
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
    // While a frame is with the finder, the next ones only feed the preview.
    if (m_frameCount++ % kFrameStride != 0 || m_frameInFlight) return;
    const QImage image = picture();
    if (image.isNull()) return;
    m_frameInFlight = true;
    // The ticket is taken before the work starts, so a result can be told from one of a later
    // scan.
    const quint64 mine = ticket();
    runLater(
        [image] {
            QrDecoder::Outcome outcome;
            outcome.text =
                QrDecoder::decode(std::max(image.width(), image.height()) > kFrameSide
                                      ? image.scaled(kFrameSide, kFrameSide, Qt::KeepAspectRatio,
                                                     Qt::FastTransformation)
                                      : image);
            return outcome;
        },
        this,
        [this, mine](const QrDecoder::Outcome& outcome) {
            // Cleared before the ticket is looked at: a result of a closed scan must still let the
            // next frame through.
            m_frameInFlight = false;
            if (mine == ticket() && outcome.text && !outcome.text->isEmpty()) report(*outcome.text);
        });
}

} // namespace vigil
