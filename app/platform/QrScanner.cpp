#include "QrScanner.h"

namespace vigil {

QrScanner::QrScanner(QObject* parent) : QObject(parent) {}

QrScanner::~QrScanner() {
    // Nothing is reported while the app is going away; a camera stops in its own class.
    m_done = {};
    disconnect(m_contextGone);
}

void QrScanner::scan(Done done, const QObject* context) {
    if (m_open) close(QString());
    m_done = std::move(done);
    if (context)
        m_contextGone = connect(context, &QObject::destroyed, this, [this] {
            m_done = {};
            close(QString());
        });
    m_open = true;
    m_cameraRunning = startCamera();
    setPictureFailed(false);
    Q_EMIT openChanged();
}

bool QrScanner::report(const QString& text) {
    if (!m_open || text.size() > kMaxText) return false;
    close(text);
    return true;
}

void QrScanner::cancel() {
    if (m_open) close(QString());
}

std::optional<QString> QrScanner::decodePicture(const QString& path, QrDecoder::Failure* why) {
    return QrDecoder::decodeFile(path, why);
}

bool QrScanner::readPicture(const QUrl& file) {
    if (!m_open) return false;
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    const std::optional<QString> text = decodePicture(path);
    if (!text || text->isEmpty() || !report(*text)) {
        setPictureFailed(true);
        return false;
    }
    return true;
}

void QrScanner::close(const QString& text) {
    if (!m_open) return;
    m_open = false;
    if (m_cameraRunning) stopCamera();
    m_cameraRunning = false;
    disconnect(m_contextGone);
    Done done = std::move(m_done);
    m_done = {};
    setPictureFailed(false);
    Q_EMIT openChanged();
    // The screens that scan only start a delay here, so this may run inside a view's handler.
    if (done) done(text);
}

void QrScanner::setPictureFailed(bool failed) {
    if (m_pictureFailed == failed) return;
    m_pictureFailed = failed;
    Q_EMIT pictureFailedChanged();
}

} // namespace vigil
