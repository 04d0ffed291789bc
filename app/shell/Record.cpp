#include "Record.h"

#include "Logging.h"
#include "codec.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <memory>

namespace vigil {

namespace {
const QString kPasswordKey = QStringLiteral("myPassword");
const char* const kUndoKey = "lastApplyUndo";
QString accountKey(const QString& mail) {
    return QStringLiteral("PW:") + mail;
}

// A missing or non-string value reads as empty, and longer text is cut to kMaxText characters.
QString textOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().left(Record::kMaxText) : QString();
}

struct SnapshotMember {
    const char* name;
    QString Record::*member;
};
// A snapshot member without a row here is neither saved, loaded, cleared nor found by name.
// writeDefaultSnapshots() does not use the table and has to be extended separately.
const SnapshotMember kSnapshots[] = {
    {"mySave_page_mM", &Record::mySave_page_mM},   {"mySave_page_1", &Record::mySave_page_1},
    {"mySave_page_2", &Record::mySave_page_2},     {"mySave_page_3", &Record::mySave_page_3},
    {"mySave_page_4", &Record::mySave_page_4},     {"mySave_page_5", &Record::mySave_page_5},
    {"mySave_page_6_1", &Record::mySave_page_6_1}, {"mySave_page_6_2", &Record::mySave_page_6_2},
    {"mySave_page_7", &Record::mySave_page_7},     {"mySave_page_8", &Record::mySave_page_8},
    {"mySave_page_9", &Record::mySave_page_9},
};
} // namespace

Record::Record(const QString& directory, CredentialStore& credentials)
    : m_file(QDir(directory).filePath(kFileName)), m_credentials(credentials) {}

void Record::resetToDefaults() {
    myLanguage = 0;
    myForgetEmail.clear();
    myEmail.clear();
    myPassword.clear();
    myGCM.clear();
    myAPNS.clear();
    myUser.clear();
    for (const auto& s : kSnapshots)
        (this->*s.member).clear();
    m_lastApplyUndo.clear();
}

QStringList Record::snapshotMembers() {
    QStringList names;
    for (const auto& s : kSnapshots)
        names << QLatin1String(s.name);
    return names;
}

// The pointer leads into this record, so writing through it changes the member directly; an
// unknown name gives null.
QString* Record::snapshot(const QString& member) {
    for (const auto& s : kSnapshots)
        if (member == QLatin1String(s.name)) return &(this->*s.member);
    return nullptr;
}

QString Record::snapshotValue(const QString& member) const {
    for (const auto& s : kSnapshots)
        if (member == QLatin1String(s.name)) return this->*s.member;
    return {};
}

// myID must be hex with an even number of digits: the fixed parts all have even lengths, and
// fromJson() blanks a snapshot that is not hex or has an odd length. With a 12-digit myID,
// mySave_page_5 is 16 + 12 = 28 characters.
void Record::writeDefaultSnapshots(const QString& myID) {
    const QString head = QStringLiteral("0000000000000000") + myID;
    mySave_page_mM = head + QStringLiteral("6307FF030303030303");
    mySave_page_1 = head + QStringLiteral("6141FF") + QString(128, QLatin1Char('0'));
    mySave_page_2 = head + QStringLiteral("01031E1E1E");
    mySave_page_3 = head + QStringLiteral("300AFF010101010201020201");
    mySave_page_4 = head + QStringLiteral("1031") + QString(98, QLatin1Char('F'));
    mySave_page_5 = head;
    mySave_page_6_1 = head + QStringLiteral("180102");
    mySave_page_6_2 = head + QStringLiteral("19010A");
    mySave_page_7 = head + QStringLiteral("6806FF0101010101");
    mySave_page_8 = head + QStringLiteral("6242FFFF") + QStringLiteral("01").repeated(64);
    mySave_page_9 = head + QStringLiteral("780101");
}

void Record::fromJson(const QJsonObject& o) {
    resetToDefaults();
    const QJsonValue language = o.value(QLatin1String("myLanguage"));
    if (language.isDouble()) {
        const int l = language.toInt(-1);
        myLanguage = (l >= 0 && l <= 6) ? l : 0;
    }
    myForgetEmail = textOf(o, "myForgetEmail");
    myEmail = textOf(o, "myEmail");
    myGCM = textOf(o, "myGCM");
    myAPNS = textOf(o, "myAPNS");
    for (const auto& s : kSnapshots) {
        // A snapshot is a message text; anything else would be dispatched as garbage.
        const QString text = textOf(o, s.name);
        this->*s.member = codec::isHex(text) && text.size() % 2 == 0 ? text : QString();
    }
    // Older files have none; what the sheet's loader makes of it is checked when it is used.
    const QJsonValue undo = o.value(QLatin1String(kUndoKey));
    if (undo.isString()) setLastApplyUndo(undo.toString());
    const QJsonArray users = o.value(QLatin1String("myUser")).toArray();
    for (const auto& v : users) {
        if (myUser.size() >= kMaxAccounts) break;
        const QString mail = textOf(v.toObject(), "mail");
        if (v.isObject() && !mail.isEmpty()) myUser.append({mail, QString()});
    }
}

QJsonObject Record::toJson() const {
    QJsonArray users;
    for (const auto& u : myUser)
        users.append(QJsonObject{{"mail", u.mail}});
    QJsonObject o{{"myLanguage", myLanguage}, {"myForgetEmail", myForgetEmail},
                  {"myEmail", myEmail},       {"myGCM", myGCM},
                  {"myAPNS", myAPNS},         {"myUser", users}};
    for (const auto& s : kSnapshots)
        o.insert(QLatin1String(s.name), this->*s.member);
    // Only when there is one, so that a record written before the sheet reads back unchanged.
    if (!m_lastApplyUndo.isEmpty()) o.insert(QLatin1String(kUndoKey), m_lastApplyUndo);
    return o;
}

void Record::load(std::function<void(LoadResult)> done) {
    const RecordFile::Contents stored = m_file.read();
    LoadResult result = LoadResult::Absent;
    m_unreadableInPlace = false;
    if (stored.status == RecordFile::Status::Read) {
        fromJson(stored.object);
        // Whatever was dropped, cut short or filled in (an empty account list for a missing one)
        // shows as a difference from what would be written, and is written back whole.
        result = toJson() == stored.object ? LoadResult::Loaded : LoadResult::Repaired;
    } else {
        resetToDefaults();
        if (stored.status == RecordFile::Status::Unreadable) {
            result = LoadResult::Unreadable;
            m_unreadableInPlace = true;
        }
    }
    m_stored.clear();
    if (result == LoadResult::Absent) {
        if (done) done(result);
        return;
    }
    // The accounts' passwords stay in the store: an unreadable file is kept and may be put back,
    // and a later record that lists one of those addresses writes its entry anew. The remembered
    // password is another matter: without the address it belongs to (an unreadable file, or a
    // damaged address), it would come back at the next start beside whatever address is signed
    // in by then.
    if (result == LoadResult::Unreadable || myEmail.isEmpty()) m_credentials.remove(kPasswordKey);
    if (result == LoadResult::Unreadable) {
        if (done) done(result);
        return;
    }
    // Read every password; finish when the last answer is in.
    QStringList keys;
    if (!myEmail.isEmpty()) keys << kPasswordKey;
    for (const auto& u : myUser)
        keys << accountKey(u.mail);
    if (keys.isEmpty()) {
        if (done) done(result);
        return;
    }
    auto left = std::make_shared<int>(int(keys.size()));
    auto finish = std::make_shared<std::function<void(LoadResult)>>(std::move(done));
    for (const QString& key : keys) {
        m_credentials.read(key, &m_keychainAnswers,
                           [this, key, left, finish, result](std::optional<QString> value) {
                               if (value) {
                                   m_stored.insert(key, *value);
                                   if (key == kPasswordKey) myPassword = *value;
                                   for (auto& u : myUser)
                                       if (accountKey(u.mail) == key) u.PW = *value;
                               }
                               if (--*left == 0 && *finish) (*finish)(result);
                           });
    }
}

bool Record::keepUnreadable(const QDateTime& localTime) {
    if (!m_file.setAside(localTime).isEmpty() || !QFileInfo::exists(m_file.path())) {
        // Moved, or gone by itself: nothing is left to write over.
        m_unreadableInPlace = false;
        return true;
    }
    qCWarning(lcFiles).noquote() << "the unreadable record could not be kept:"
                                 << m_file.errorString();
    return false;
}

// Empty passwords are left out, which makes syncSecrets() remove their entries from the store. If
// two accounts share a mail, the later non-empty password wins.
QHash<QString, QString> Record::secrets() const {
    QHash<QString, QString> s;
    if (!myPassword.isEmpty()) s.insert(kPasswordKey, myPassword);
    for (const auto& u : myUser)
        if (!u.PW.isEmpty()) s.insert(accountKey(u.mail), u.PW);
    return s;
}

void Record::syncSecrets() {
    const QHash<QString, QString> wanted = secrets();
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        if (m_stored.value(it.key()) == it.value() && m_stored.contains(it.key())) continue;
        m_stored.insert(it.key(), it.value());
        m_credentials.write(
            it.key(), it.value(), &m_keychainAnswers,
            [this, key = it.key(), value = it.value()](bool ok, const QString& error) {
                if (ok) return;
                // Not kept after all: the next save writes it again.
                if (m_stored.value(key) == value) m_stored.remove(key);
                if (m_secretNotKept) m_secretNotKept(error);
            });
    }
    m_stored.removeIf([&](decltype(m_stored)::iterator it) {
        if (wanted.contains(it.key())) return false;
        m_credentials.remove(it.key());
        return true;
    });
}

bool Record::save() {
    const bool ok = !m_unreadableInPlace && m_file.save(toJson());
    if (!ok) {
        // Refused for an unreadable file in place: the error is still the failed move's.
        m_error = m_file.errorString();
        if (m_saveFailed) m_saveFailed(m_error);
        return false;
    }
    syncSecrets();
    return true;
}

} // namespace vigil
