#include "CredentialStore.h"

#include <qt6keychain/keychain.h>

namespace vigil {

void KeychainCredentialStore::read(const QString& key, ReadDone done) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
        auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (done)
            done(r->error() == QKeychain::NoError ? std::optional(r->textData()) : std::nullopt);
    });
    job->start();
}

void KeychainCredentialStore::write(const QString& key, const QString& value, WriteDone done) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
        if (done) done(j->error() == QKeychain::NoError, j->errorString());
    });
    job->start();
}

void KeychainCredentialStore::remove(const QString& key, WriteDone done) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
        const bool ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        if (done) done(ok, j->errorString());
    });
    job->start();
}

void MemoryCredentialStore::read(const QString& key, ReadDone done) {
    auto it = m_entries.constFind(key);
    if (done) done(it == m_entries.constEnd() ? std::nullopt : std::optional(it.value()));
}

void MemoryCredentialStore::write(const QString& key, const QString& value, WriteDone done) {
    if (failWrites) {
        if (done) done(false, QStringLiteral("store refused the write"));
        return;
    }
    m_entries.insert(key, value);
    if (done) done(true, {});
}

void MemoryCredentialStore::remove(const QString& key, WriteDone done) {
    m_entries.remove(key);
    if (done) done(true, {});
}

} // namespace vigil
