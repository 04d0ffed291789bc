#pragma once

#include "FilePlace.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>

namespace vigil {

// Where the app takes a file the user chooses. This desktop one waits for a file to be named in
// the app's own open dialog (or by the automation door) and reads it; a phone asks its document
// picker instead, behind the same calls.
class FilePicker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY openChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int problem READ problem NOTIFY errorChanged)
    Q_PROPERTY(QString problemDetail READ problemDetail NOTIFY errorChanged)
public:
    enum class Outcome { Opened, Cancelled };
    // Why a place chosen gave no file, for the view to say in the user's language; the detail is
    // the path or the system's own words.
    enum Problem { NoProblem, NoName, IsFolder, NoFile, NotRead };
    Q_ENUM(Problem)
    // data: at most maxBytes + 1 bytes of the file (more than maxBytes says it is too large), and
    // the path it came from (Opened); nothing (Cancelled).
    using Done = std::function<void(Outcome outcome, const QString& path, const QByteArray& data)>;

    explicit FilePicker(QObject* parent = nullptr);

    // Asks for a file of at most maxBytes. done runs once: when a file is read, or when the user
    // gives up (also when another request replaces this one). When context is gone first, the
    // request closes and nothing runs.
    virtual void request(qint64 maxBytes, Done done, const QObject* context);
    bool isOpen() const { return m_open; }
    // Where the dialog starts: the documents folder, or home.
    QString folder() const;
    // Why the last file chosen could not be read (in English, for logs and the automation door);
    // "" when none failed.
    QString error() const { return m_problem.why; }
    int problem() const { return m_problem.kind; }
    QString problemDetail() const { return m_problem.detail; }

    // Reads the file at path (a local path or file address); on success the request closes. On
    // failure it stays open with error() set. Only a plain file is read, and never more than the
    // request's limit and one byte: a device or a pipe cannot hold the app.
    Q_INVOKABLE bool openFrom(const QString& path);
    // path for a name typed in the dialog: a bare name is in folder().
    Q_INVOKABLE QString pathFor(const QString& typed) const;
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void openChanged();
    void errorChanged();

private:
    void close(Outcome outcome, const QString& path, const QByteArray& data);
    void setProblem(Problem problem, const QString& detail = QString());

    bool m_open = false;
    qint64 m_maxBytes = 0;
    filePlace::Problem m_problem;
    Done m_done;
    QMetaObject::Connection m_contextGone;
};

} // namespace vigil
