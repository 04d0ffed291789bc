#pragma once

#include "QrScanner.h"
#include "RowItem.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

namespace vigil {

// Where the scanner without a camera gets its picture: the folders and picture files of this
// device, one folder at a time, and the picture touched goes to the scanner. Our own list: Qt
// Quick's file dialog needs a folder model module that this build does not ship, and without it
// the dialog crashes when it opens.
class PicturePicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vigil::QrScanner* scanner READ scanner WRITE setScanner NOTIFY scannerChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString folder READ folder NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
    Q_PROPERTY(QQmlListProperty<vigil::RowItem> entries READ entries NOTIFY changed)
public:
    // A folder with more shows its first ones.
    static constexpr int kMaxEntries = 300;

    explicit PicturePicker(QObject* parent = nullptr);

    QrScanner* scanner() const { return m_scanner; }
    void setScanner(QrScanner* scanner);
    bool shown() const { return m_shown; }
    QString folder() const { return m_folder; }
    bool canGoUp() const;
    QQmlListProperty<RowItem> entries() { return {this, &m_entries}; }
    const QList<RowItem*>& entryList() const { return m_entries; }

    // Shows the list of folder, or of the pictures folder when none is given.
    Q_INVOKABLE void open(const QString& folder = QString());
    Q_INVOKABLE void close();
    Q_INVOKABLE void up();

Q_SIGNALS:
    void scannerChanged();
    void changed();

private:
    void list(const QString& folder);
    void choose(const QString& path);

    QPointer<QrScanner> m_scanner;
    bool m_shown = false;
    QString m_folder;
    QList<RowItem*> m_entries;
};

} // namespace vigil
