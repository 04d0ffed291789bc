#pragma once

#include "FilePlace.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>

namespace vigil {

// Where the app hands over a file for the user to keep. This desktop one waits for a place to be
// chosen in the app's own save dialog (or by the automation door) and writes the file there; a
// phone hands the file to its share sheet instead, behind the same calls.
class FileSaver : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString suggestedName READ suggestedName NOTIFY openChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY openChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int problem READ problem NOTIFY errorChanged)
    Q_PROPERTY(QString problemDetail READ problemDetail NOTIFY errorChanged)
public:
    enum class Outcome { Saved, Cancelled };
    // Why a place could not take the file, for the view to say in the user's language; the
    // detail is the path or the system's own words.
    enum Problem { NoProblem, NoName, IsFolder, NoFolder, NotWritten };
    Q_ENUM(Problem)
    // path: where the file went (Saved), or "" (Cancelled).
    using Done = std::function<void(Outcome outcome, const QString& path)>;
    // Nothing larger is offered.
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;

    explicit FileSaver(QObject* parent = nullptr);

    // Offers data under a suggested file name. done runs once: when it is saved, or when the
    // user gives up (also when another offer replaces this one). When context is gone first,
    // the offer closes and nothing runs. False (nothing offered) when data is too large.
    virtual bool offer(const QString& name, const QByteArray& data, Done done,
                       const QObject* context);
    bool isOpen() const { return m_open; }
    QString suggestedName() const { return m_name; }
    // Where the dialog starts: the documents folder, or home.
    QString folder() const;
    // Why the last place chosen could not take the file (in English, for logs and the
    // automation door); "" when none failed.
    QString error() const { return m_problem.why; }
    int problem() const { return m_problem.kind; }
    QString problemDetail() const { return m_problem.detail; }

    // Writes the offered file to path (a local path or file address); on success the offer
    // closes. On failure it stays open with error() set and any older file at path untouched.
    Q_INVOKABLE bool saveTo(const QString& where);
    // path for a name typed in the dialog: a bare name goes into folder().
    Q_INVOKABLE QString pathFor(const QString& typed) const;
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void openChanged();
    void errorChanged();

private:
    void close(Outcome outcome, const QString& path);
    void setProblem(Problem problem, const QString& detail = QString());

    bool m_open = false;
    QString m_name;
    QByteArray m_data;
    filePlace::Problem m_problem;
    Done m_done;
    QMetaObject::Connection m_contextGone;
};

} // namespace vigil
