/*
 * Holds one offered block of bytes at a time until a place for it is chosen or the offer is given
 * up. An offer keeps name, bytes and callback; saveTo() checks the place and writes, and a refused
 * place leaves the offer open for another try. Success, cancelling, a newer offer and the loss of
 * the context all end in close().
 */
#include "FileSaver.h"

#include "FilePlace.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace vigil {

FileSaver::FileSaver(QObject* parent) : QObject(parent) {}

bool FileSaver::offer(const QString& name, const QByteArray& data, Done done,
                      const QObject* context) {
    // Checked before the open offer is closed, so an oversized one leaves that offer waiting.
    if (data.size() > kMaxBytes) return false;
    if (m_open) close(Outcome::Cancelled, QString());
    m_name = QFileInfo(name).fileName();
    m_data = data;
    m_done = std::move(done);
    setProblem(NoProblem);
    if (context)
        m_contextGone = connect(context, &QObject::destroyed, this, [this] {
            // Dropped first, so close() finds no callback to run for an object that is gone.
            m_done = {};
            close(Outcome::Cancelled, QString());
        });
    m_open = true;
    Q_EMIT openChanged();
    return true;
}

QString FileSaver::folder() const {
    return filePlace::startFolder();
}

QString FileSaver::pathFor(const QString& typed) const {
    return filePlace::pathFor(typed, folder());
}

bool FileSaver::saveTo(const QString& where) {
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
    if (!info.absoluteDir().exists()) {
        // With /a missing, /a/b.txt gives /a as the detail.
        setProblem(NoFolder, info.absolutePath());
        return false;
    }
    // Written beside the target and renamed over it only when every byte is on the disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setProblem(NotWritten, file.errorString());
        return false;
    }
    if (file.write(m_data) != m_data.size() || !file.flush() || !file.commit()) {
        // Copied before cancelWriting(), which sets an error of its own.
        const QString why = file.errorString();
        file.cancelWriting();
        setProblem(NotWritten, why);
        return false;
    }
    close(Outcome::Saved, info.absoluteFilePath());
    return true;
}

void FileSaver::cancel() {
    close(Outcome::Cancelled, QString());
}

void FileSaver::close(Outcome outcome, const QString& path) {
    if (!m_open) return;
    // Cleared first, so a cancel() from a slot or the callback below returns at once.
    m_open = false;
    disconnect(m_contextGone);
    m_data.clear();
    setProblem(NoProblem);
    // Moved out and run last: the callback may make a new offer, which sets m_done again.
    Done done = std::move(m_done);
    m_done = {};
    Q_EMIT openChanged();
    if (done) done(outcome, path);
}

void FileSaver::setProblem(Problem problem, const QString& detail) {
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
    case NoFolder:
        why = QStringLiteral("No folder %1").arg(detail);
        break;
    case NotWritten:
        why = detail.isEmpty() ? QStringLiteral("The file could not be written") : detail;
        break;
    }
    // The same failure twice in a row signals once.
    if (m_problem.set(problem, detail, why)) Q_EMIT errorChanged();
}

} // namespace vigil
