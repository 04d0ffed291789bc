#include "QrScannerCamera.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace vigil {

CameraQrScanner::CameraQrScanner(QObject* parent) : QrScanner(parent) {}

CameraQrScanner::~CameraQrScanner() {
    disconnect(m_frames);
    if (m_camera) m_camera->stop();
}

bool CameraQrScanner::hasCamera() const {
    return !QMediaDevices::videoInputs().isEmpty();
}

bool CameraQrScanner::startCamera() {
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) return false;
    m_camera = std::make_unique<QCamera>(device);
    m_session = std::make_unique<QMediaCaptureSession>();
    m_session->setCamera(m_camera.get());
    if (m_preview) {
        m_session->setVideoSink(m_preview);
        listenTo(m_preview);
    } else {
        m_ownSink = std::make_unique<QVideoSink>();
        m_session->setVideoSink(m_ownSink.get());
        listenTo(m_ownSink.get());
    }
    m_frameCount = 0;
    m_camera->start();
    return true;
}

void CameraQrScanner::stopCamera() {
    disconnect(m_frames);
    if (m_camera) m_camera->stop();
    if (m_session) {
        m_session->setVideoSink(nullptr);
        m_session->setCamera(nullptr);
    }
    // A code is often found inside the sink's own frame signal: the parts go once it returns.
    if (m_session) m_session.release()->deleteLater();
    if (m_camera) m_camera.release()->deleteLater();
    if (m_ownSink) m_ownSink.release()->deleteLater();
}

void CameraQrScanner::attachPreview(QObject* videoSink) {
    m_preview = qobject_cast<QVideoSink*>(videoSink);
    if (!m_session) return;
    // The preview takes the frames over from the hidden sink, and gives them back when it goes.
    if (m_preview) {
        m_session->setVideoSink(m_preview);
        listenTo(m_preview);
        if (m_ownSink) m_ownSink.release()->deleteLater();
    } else {
        m_ownSink = std::make_unique<QVideoSink>();
        m_session->setVideoSink(m_ownSink.get());
        listenTo(m_ownSink.get());
    }
}

void CameraQrScanner::listenTo(QVideoSink* sink) {
    disconnect(m_frames);
    m_frames = connect(sink, &QVideoSink::videoFrameChanged, this, &CameraQrScanner::onFrame);
}

void CameraQrScanner::onFrame(const QVideoFrame& frame) {
    if (!isOpen() || !frame.isValid()) return;
    if (m_frameCount++ % kFrameStride != 0) return;
    QImage image = frame.toImage();
    if (image.isNull()) return;
    if (std::max(image.width(), image.height()) > kFrameSide)
        image = image.scaled(kFrameSide, kFrameSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (const std::optional<QString> text = QrDecoder::decode(image); text && !text->isEmpty())
        report(*text);
}

} // namespace vigil
