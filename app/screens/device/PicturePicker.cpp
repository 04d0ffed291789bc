/*
 * Lists one folder's subfolders and pictures as touchable rows and hands the chosen picture to the
 * scanner. open() settles the starting folder and calls list(), which rebuilds the rows. A folder
 * row or up() runs list() again, while a picture row runs choose().
 */
#include "PicturePicker.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vigil {

PicturePicker::PicturePicker(QObject* parent) : QObject(parent) {}

void PicturePicker::setScanner(QrScanner* scanner) {
    if (m_scanner == scanner) return;
    m_scanner = scanner;
    Q_EMIT scannerChanged();
}

// False before the first open(), when the empty m_folder would make QDir stand for the working
// directory.
bool PicturePicker::canGoUp() const {
    return m_shown && !QDir(m_folder).isRoot();
}

void PicturePicker::open(const QString& folder) {
    QString start = folder;
    if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A missing pictures folder, or a given path that is not a folder, falls back to the home
    // folder.
    if (start.isEmpty() || !QFileInfo(start).isDir()) start = QDir::homePath();
    m_shown = true;
    list(start);
}

void PicturePicker::close() {
    if (!m_shown) return;
    m_shown = false;
    Q_EMIT changed();
}

void PicturePicker::up() {
    QDir dir(m_folder);
    if (m_shown && dir.cdUp()) list(dir.absolutePath());
}

void PicturePicker::list(const QString& folder) {
    m_folder = QDir(folder).absolutePath();
    const QList<RowItem*> old = m_entries;
    m_entries.clear();
    const QFileInfoList found = QDir(m_folder).entryInfoList(
        {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
         QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.webp")},
        QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Readable,
        QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : found) {
        // Folders sort first and count towards the cap, so a folder with 300 readable subfolders
        // shows no pictures.
        if (m_entries.size() >= kMaxEntries) break;
        auto* row = new RowItem(QStringLiteral("pick%1").arg(m_entries.size() + 1), this);
        const QString path = info.absoluteFilePath();
        if (info.isDir()) {
            row->setText(info.fileName() + QLatin1Char('/'));
            row->onActivate = [this, path] { list(path); };
        } else {
            row->setText(info.fileName());
            row->onActivate = [this, path] { choose(path); };
        }
        m_entries << row;
    }
    Q_EMIT changed();
    // Deletion waits because list() may be running inside the onActivate of one of these rows,
    // whose lambda owns the path passed in.
    for (RowItem* row : old)
        row->deleteLater();
}

void PicturePicker::choose(const QString& path) {
    close();
    if (m_scanner) m_scanner->readPicture(QUrl::fromLocalFile(path));
}

} // namespace vigil
