#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vigil {

// Secrets (saved passwords) in the platform's secure store, one entry per key. Operations finish
// asynchronously on the calling thread. There is deliberately no fallback to a plain file.
// `done` runs only while `context` lives: an operation that finishes after its caller is gone
// (at shutdown) calls nothing.
class CredentialStore {
public:
    using ReadDone = std::function<void(std::optional<QString>)>;
    using WriteDone = std::function<void(bool ok, QString error)>;
    virtual ~CredentialStore() = default;
    virtual void read(const QString& key, const QObject* context, ReadDone done) = 0;
    virtual void write(const QString& key, const QString& value, const QObject* context = nullptr,
                       WriteDone done = {}) = 0;
    virtual void remove(const QString& key, const QObject* context = nullptr,
                        WriteDone done = {}) = 0;
};

// The system keychain through QtKeychain (Secret Service on Linux, Keychain, Keystore). The
// keychain lives in the device library, loaded at the first operation; without that library
// reads find nothing and writes fail with a reason.
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service);
    ~KeychainCredentialStore() override;
    void read(const QString& key, const QObject* context, ReadDone done) override;
    void write(const QString& key, const QString& value, const QObject* context = nullptr,
               WriteDone done = {}) override;
    void remove(const QString& key, const QObject* context = nullptr, WriteDone done = {}) override;

private:
    CredentialStore* store();

    QString m_service;
    std::unique_ptr<CredentialStore> m_store;
    bool m_tried = false;
};

// Test double: a map in memory, answering at once.
class MemoryCredentialStore final : public CredentialStore {
public:
    void read(const QString& key, const QObject* context, ReadDone done) override;
    void write(const QString& key, const QString& value, const QObject* context = nullptr,
               WriteDone done = {}) override;
    void remove(const QString& key, const QObject* context = nullptr, WriteDone done = {}) override;
    const QHash<QString, QString>& entries() const { return m_entries; }
    bool failWrites = false;

private:
    QHash<QString, QString> m_entries;
};

} // namespace vigil
