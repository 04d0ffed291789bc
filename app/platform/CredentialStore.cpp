/*
 * Forwards credential operations to a keychain store created on first use, and offers an in-memory
 * store with the same interface. When no keychain store could be created, the callback runs before
 * the call returns, with an empty result or a failure. The in-memory store also answers before
 * returning.
 */
#include "CredentialStore.h"

#include "DeviceLibrary.h"

namespace vigil {

namespace {
const QString kNoKeychain = QStringLiteral("the system keychain is not available");
}

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service)) {}
KeychainCredentialStore::~KeychainCredentialStore() = default;

CredentialStore* KeychainCredentialStore::store() {
    // The flag is set whatever the outcome, so a failed load is remembered as a null m_store and
    // not tried again by this object.
    if (!m_tried) {
        m_tried = true;
        m_store.reset(deviceLibrary::newKeychainStore(m_service));
    }
    return m_store.get();
}

void KeychainCredentialStore::read(const QString& key, ReadDone done) {
    if (CredentialStore* s = store()) return s->read(key, std::move(done));
    if (done) done(std::nullopt);
}

void KeychainCredentialStore::write(const QString& key, const QString& value, WriteDone done) {
    if (CredentialStore* s = store()) return s->write(key, value, std::move(done));
    if (done) done(false, kNoKeychain);
}

void KeychainCredentialStore::remove(const QString& key, WriteDone done) {
    if (CredentialStore* s = store()) return s->remove(key, std::move(done));
    if (done) done(false, kNoKeychain);
}

void MemoryCredentialStore::read(const QString& key, ReadDone done) {
    auto it = m_entries.constFind(key);
    if (done) done(it == m_entries.constEnd() ? std::nullopt : std::optional(it.value()));
}

void MemoryCredentialStore::write(const QString& key, const QString& value, WriteDone done) {
    // Refuses before touching the map, so an earlier value under the key survives.
    if (failWrites) {
        if (done) done(false, QStringLiteral("store refused the write"));
        return;
    }
    m_entries.insert(key, value);
    if (done) done(true, {});
}

void MemoryCredentialStore::remove(const QString& key, WriteDone done) {
    // Removing an absent key still reports success, as the keychain store does.
    m_entries.remove(key);
    if (done) done(true, {});
}

} // namespace vigil
