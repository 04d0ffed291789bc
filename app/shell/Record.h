#pragma once

#include "CredentialStore.h"
#include "RecordFile.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

namespace vigil {

struct SavedAccount {
    QString mail;
    QString PW; // kept in the credential store, never in the file
    bool operator==(const SavedAccount&) const = default;
};

// The persisted record `decoded`: one JSON file "rmaxd38b" in the documents directory, written
// whole after every change. Passwords live in the credential store, one entry each.
class Record {
public:
    static inline const QString kFileName = QStringLiteral("rmaxd38b"); // `mySave`
    static constexpr int kMaxAccounts = 100;
    static constexpr int kMaxText = 4096;

    int myLanguage = 0;
    QString myForgetEmail;
    QString myEmail;
    QString myPassword;
    QString myGCM;
    QString myAPNS;
    QList<SavedAccount> myUser;
    QString mySave_page_mM, mySave_page_1, mySave_page_2, mySave_page_3, mySave_page_4,
        mySave_page_5, mySave_page_6_1, mySave_page_6_2, mySave_page_7, mySave_page_8,
        mySave_page_9;

    Record(const QString& directory, CredentialStore& credentials);

    // Loaded: the file holds exactly what was read. Repaired: a readable file of which some
    // members were missing, of the wrong kind or out of range (the accounts not a list among
    // them); each valid member is kept, whatever the others hold, and the record is to be written
    // back so that the file says what the app holds. Absent: no file yet. Unreadable: a file that
    // is not a record we can read (damaged or hostile); it is still there until keepUnreadable()
    // moves it. Absent and Unreadable leave every member at its default.
    enum class LoadResult { Loaded, Repaired, Absent, Unreadable };
    // Reads the file, then the passwords; done runs once every password has been read.
    void load(std::function<void(LoadResult)> done);
    // Moves an unreadable file aside, named with this local time, so that the defaults written
    // next do not destroy it; one such copy is kept. False when it could not be moved: save()
    // then refuses to write over it.
    bool keepUnreadable(const QDateTime& localTime);
    // Writes the whole record; false when the file could not be written (the old one is kept),
    // also while an unreadable file is still in its place.
    bool save();
    QString lastError() const { return m_error; }
    void onSaveFailed(std::function<void(QString)> fn) { m_saveFailed = std::move(fn); }
    // The file was written but the credential store did not keep a password (the store's own
    // words, for the log); the next save tries again.
    void onSecretNotKept(std::function<void(QString)> fn) { m_secretNotKept = std::move(fn); }

    QString* snapshot(const QString& member);
    QString snapshotValue(const QString& member) const;
    static QStringList snapshotMembers();
    // The snapshots a new installation starts from, with the identity of the first user.
    void writeDefaultSnapshots(const QString& myID);

    // The sheet that undoes the last apply of the programming sheet (its file's JSON), "" when
    // there is none. Written with the record; one longer than kMaxUndoLength characters is not
    // kept.
    static constexpr qsizetype kMaxUndoLength = 256 * 1024;
    QString lastApplyUndo() const { return m_lastApplyUndo; }
    void setLastApplyUndo(const QString& sheetJson) {
        m_lastApplyUndo = sheetJson.size() <= kMaxUndoLength ? sheetJson : QString();
    }

    QJsonObject toJson() const; // without passwords
    void resetToDefaults();
    QString path() const { return m_file.path(); }

private:
    void fromJson(const QJsonObject& o);
    void syncSecrets();
    QHash<QString, QString> secrets() const;

    QString m_lastApplyUndo;
    RecordFile m_file;
    CredentialStore& m_credentials;
    QObject m_keychainAnswers; // the keychain's answers reach this record only while it lives
    QHash<QString, QString> m_stored; // what the credential store holds, as far as we know
    QString m_error;
    // An unreadable file is still where the record goes: nothing may be written over it.
    bool m_unreadableInPlace = false;
    std::function<void(QString)> m_saveFailed;
    std::function<void(QString)> m_secretNotKept;
};

} // namespace vigil
