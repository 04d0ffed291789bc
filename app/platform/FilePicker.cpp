/*
 * Holds one file request at a time and answers it through its callback. request() stores the limit
 * and callback, openFrom() checks a place and reads it, and success and cancelling both end in
 * close(). A failed openFrom() only records a problem, so another place can be tried.
 */
#include "FilePicker.h"

#include "FilePlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace vigil {

FilePicker::FilePicker(QObject* parent) : QObject(parent) {}

void FilePicker::request(qint64 maxBytes, Done done, const QObject* context) {
    // The earlier request's callback runs here, before its limit and callback are replaced.
    if (m_open) close(Outcome::Cancelled, QString(), QByteArray());
    m_maxBytes = std::max<qint64>(0, maxBytes);
    m_done = std::move(done);
    setProblem(NoProblem);
    if (context)
        m_contextGone = connect(context, &QObject::destroyed, this, [this] {
            // Emptied first, so that close() has no callback to run for a context that is gone.
            m_done = {};
            close(Outcome::Cancelled, QString(), QByteArray());
        });
    m_open = true;
    Q_EMIT openChanged();
}

QString FilePicker::folder() const {
    return filePlace::startFolder();
}

QString FilePicker::pathFor(const QString& typed) const {
    return filePlace::pathFor(typed, folder());
}

bool FilePicker::openFrom(const QString& where) {
    if (!m_open) return false;
    const QString path = pathFor(where);
    if (path.isEmpty()) {
        setProblem(NoName);
        return false;
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        setProblem(IsFolder, path);
        return false;
    }
    // Checked before opening, since opening a pipe can block until something writes to it.
    if (!info.exists() || !info.isFile()) {
        setProblem(NoFile, path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setProblem(NotRead, file.errorString());
        return false;
    }
    // The extra byte reveals an oversized file: with a limit of 10, a 25-byte file gives 11 bytes.
    const QByteArray data = file.read(m_maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        setProblem(NotRead, file.errorString());
        return false;
    }
    close(Outcome::Opened, info.absoluteFilePath(), data);
    return true;
}

void FilePicker::cancel() {
    close(Outcome::Cancelled, QString(), QByteArray());
}

void FilePicker::close(Outcome outcome, const QString& path, const QByteArray& data) {
    if (!m_open) return;
    m_open = false;
    disconnect(m_contextGone);
    setProblem(NoProblem);
    // Taken out before the signal and the call, so that either may start a new request without
    // this callback being lost or run twice.
    Done done = std::move(m_done);
    m_done = {};
    Q_EMIT openChanged();
    if (done) done(outcome, path, data);
}

void FilePicker::setProblem(Problem problem, const QString& detail) {
    QString why;
    switch (problem) {
    case NoProblem:
        break;
    case NoName:
        why = filePlace::noNameText();
        break;
    case IsFolder:
        why = filePlace::isFolderText(detail);
        break;
    case NoFile:
        why = QStringLiteral("No file %1").arg(detail);
        break;
    case NotRead:
        why = detail.isEmpty() ? QStringLiteral("The file could not be read") : detail;
        break;
    }
    if (m_problem.set(problem, detail, why)) Q_EMIT errorChanged();
}

} // namespace vigil
