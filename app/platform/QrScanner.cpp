#include "QrScanner.h"

#include <QFutureWatcher>
#include <QPromise>
#include <memory>

namespace vigil {

QrScanner::QrScanner(QObject* parent) : QObject(parent) {
    // One picture at a time: a newer one waits for the finder rather than competing with it.
    m_pool.setMaxThreadCount(1);
}

QrScanner::~QrScanner() {
    // Nothing is reported while the app is going away; a camera stops in its own class.
    m_done = {};
    disconnect(m_contextGone);
    // What has not started never will; the pool then waits for the one under way.
    m_pool.clear();
}

void QrScanner::scan(Done done, const QObject* context) {
    if (m_open) close(QString());
    ++m_ticket;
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

void QrScanner::decodePictureLater(const QString& path, const QObject* context, Decoded done) {
    runLater([path] { return QrDecoder::decodeFileOutcome(path); }, context, std::move(done));
}

bool QrScanner::readPicture(const QUrl& file) {
    if (!m_open) return false;
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    const quint64 mine = ++m_ticket;
    setPictureFailed(false);
    decodePictureLater(path, this, [this, mine](const QrDecoder::Outcome& outcome) {
        if (mine != m_ticket) return; // closed, or another picture since
        const std::optional<QString>& text = outcome.text;
        if (!text || text->isEmpty() || !report(*text)) setPictureFailed(true);
    });
    return true;
}

void QrScanner::runLater(std::function<QrDecoder::Outcome()> work, const QObject* context,
                         Decoded done) {
    auto* watcher = new QFutureWatcher<QrDecoder::Outcome>(this);
    ++m_decoding;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        --m_decoding;
        watcher->deleteLater();
    });
    // A context that goes takes this connection with it; the watcher still goes above.
    connect(watcher, &QFutureWatcherBase::finished, context ? context : this,
            [watcher, done = std::move(done)] {
                const QFuture<QrDecoder::Outcome> future = watcher->future();
                if (future.resultCount() > 0) done(future.result());
            });
    auto promise = std::make_shared<QPromise<QrDecoder::Outcome>>();
    watcher->setFuture(promise->future());
    promise->start();
    // The work holds copies only: the scanner may be gone by the time it ends.
    m_pool.start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
}

void QrScanner::close(const QString& text) {
    if (!m_open) return;
    m_open = false;
    ++m_ticket;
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
