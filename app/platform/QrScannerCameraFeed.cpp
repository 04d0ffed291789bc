// The camera of the device library (Qt Multimedia).
#include "DeviceLibrary.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

namespace {

class MultimediaCameraFeed final : public vigil::CameraFeed {
public:
    // The frame handler captures this, so it is disconnected before the members go.
    ~MultimediaCameraFeed() override {
        QObject::disconnect(m_frames);
        if (m_camera) m_camera->stop();
    }

    bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }

    bool start(QObject* preview, Frame frame) override {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        // Nothing has been changed yet, so a failed start leaves the feed as it was.
        if (device.isNull()) return false;
        m_frame = std::move(frame);
        m_camera = std::make_unique<QCamera>(device);
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(m_camera.get());
        // The cast gives null for a null or non-QVideoSink object, and useSink then falls back to
        // the hidden sink.
        m_preview = qobject_cast<QVideoSink*>(preview);
        useSink();
        m_camera->start();
        return true;
    }

    void setPreview(QObject* preview) override {
        m_preview = qobject_cast<QVideoSink*>(preview);
        // Before start there is no session: the preview is only remembered, and start attaches it.
        if (m_session) useSink();
    }

    void stop() override {
        QObject::disconnect(m_frames);
        if (m_camera) m_camera->stop();
        if (m_session) {
            m_session->setVideoSink(nullptr);
            m_session->setCamera(nullptr);
        }
        // A code is often found inside the sink's own frame signal: the parts go once it returns.
        if (m_session) m_session.release()->deleteLater();
        // release() leaves the pointer null, so a second stop finds nothing to do.
        if (m_camera) m_camera.release()->deleteLater();
        if (m_ownSink) m_ownSink.release()->deleteLater();
        m_frame = {};
    }

private:
    // The preview takes the frames while it shows; a hidden sink of our own otherwise.
    void useSink() {
        QVideoSink* sink = m_preview;
        if (sink) {
            if (m_ownSink) m_ownSink.release()->deleteLater();
        } else {
            if (!m_ownSink) m_ownSink = std::make_unique<QVideoSink>();
            sink = m_ownSink.get();
        }
        m_session->setVideoSink(sink);
        // Without this, a second call with the same sink would deliver each frame twice.
        QObject::disconnect(m_frames);
        // The sink as context ends the connection when the sink is destroyed, but does not guard
        // this; stop and the destructor disconnect for that.
        m_frames = QObject::connect(sink, &QVideoSink::videoFrameChanged, sink,
                                    [this](const QVideoFrame& f) {
                                        if (!f.isValid() || !m_frame) return;
                                        // A code found here may stop the feed inside the call.
                                        const Frame frame = m_frame;
                                        // Converting to an image is costly, so it happens only if
                                        // the receiver calls the function; the captured frame
                                        // keeps its data until then.
                                        frame([f] { return f.toImage(); });
                                    });
    }

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_ownSink;
    // Not owned: it turns null by itself when the view's sink is destroyed.
    QPointer<QVideoSink> m_preview;
    QMetaObject::Connection m_frames;
    Frame m_frame;
};

} // namespace

extern "C" Q_DECL_EXPORT vigil::CameraFeed* vigil_newCameraFeed() {
    // The caller owns the returned feed and must delete it.
    return new MultimediaCameraFeed;
}
