/*
 * Passes secret reads, writes and removals to a store obtained from the device library, and
 * answers in its place when there is none. The keychain operations all go through store(), which
 * makes one attempt and keeps the outcome. The in-memory variant works on a hash and runs done
 * before its operation returns, so callers must cope with an answer arriving inside their own
 * call.
 */
#include "CredentialStore.h"

#include "DeviceLibrary.h"

namespace vigil {

namespace {
const QString kNoKeychain = QStringLiteral("the system keychain is not available");
}

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}
KeychainCredentialStore::~KeychainCredentialStore() = default;

// A null result is remembered too: m_tried is set before the attempt, so later operations fail at
// once instead of trying again.
CredentialStore* KeychainCredentialStore::store() {
    if (!m_tried) {
        m_tried = true;
        m_store.reset(deviceLibrary::newKeychainStore(m_service));
    }
    return m_store.get();
}

void KeychainCredentialStore::read(const QString& key, const QObject* context, ReadDone done) {
    if (CredentialStore* s = store()) return s->read(key, context, std::move(done));
    if (done && context) done(std::nullopt);
}

void KeychainCredentialStore::write(const QString& key, const QString& value,
                                    const QObject* context, WriteDone done) {
    if (CredentialStore* s = store()) return s->write(key, value, context, std::move(done));
    // The answer needs both context and done; with the default null context this failure goes
    // unreported.
    if (done && context) done(false, kNoKeychain);
}

void KeychainCredentialStore::remove(const QString& key, const QObject* context, WriteDone done) {
    if (CredentialStore* s = store()) return s->remove(key, context, std::move(done));
    if (done && context) done(false, kNoKeychain);
}

void MemoryCredentialStore::read(const QString& key, const QObject* context, ReadDone done) {
    auto it = m_entries.constFind(key);
    if (done && context)
        done(it == m_entries.constEnd() ? std::nullopt : std::optional(it.value()));
}

void MemoryCredentialStore::write(const QString& key, const QString& value, const QObject* context,
                                  WriteDone done) {
    if (failWrites) {
        if (done && context) done(false, QStringLiteral("store refused the write"));
        return;
    }
    m_entries.insert(key, value);
    if (done && context) done(true, {});
}

void MemoryCredentialStore::remove(const QString& key, const QObject* context, WriteDone done) {
    // Removing an absent key changes nothing and still reports success.
    m_entries.remove(key);
    if (done && context) done(true, {});
}

} // namespace vigil
