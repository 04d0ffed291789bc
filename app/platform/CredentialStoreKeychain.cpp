// The system keychain of the device library (QtKeychain: Secret Service on Linux, Keychain,
// Keystore).
#include "CredentialStore.h"

#include <qt6keychain/keychain.h>

namespace {

using vigil::CredentialStore;

// Each operation runs in a job of its own, and the handlers capture only done, never this store.
class KeychainStore final : public CredentialStore {
public:
    explicit KeychainStore(QString service) : m_service(std::move(service)) {}

    // A job answers through its caller's context: once that is gone the answer calls nothing.
    void read(const QString& key, const QObject* context, ReadDone done) override {
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        // The job has no parent, so auto-delete is what frees it after it finishes.
        job->setAutoDelete(true);
        job->setKey(key);
        if (context && done)
            QObject::connect(job, &QKeychain::Job::finished, context,
                             [done = std::move(done)](QKeychain::Job* j) {
                                 auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
                                 // Every error, a missing entry included, becomes nullopt, whereas
                                 // a stored empty text still comes back as a value.
                                 done(r->error() == QKeychain::NoError
                                          ? std::optional(r->textData())
                                          : std::nullopt);
                             });
        job->start();
    }

    void write(const QString& key, const QString& value, const QObject* context,
               WriteDone done) override {
        auto* job = new QKeychain::WritePasswordJob(m_service);
        job->setAutoDelete(true);
        job->setKey(key);
        job->setTextData(value);
        // Connected before start() so the result cannot be missed. Without a context or done the
        // write still runs, but its outcome is dropped.
        if (context && done)
            QObject::connect(job, &QKeychain::Job::finished, context,
                             [done = std::move(done)](QKeychain::Job* j) {
                                 done(j->error() == QKeychain::NoError, j->errorString());
                             });
        job->start();
    }

    void remove(const QString& key, const QObject* context, WriteDone done) override {
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        job->setAutoDelete(true);
        job->setKey(key);
        if (context && done)
            QObject::connect(job, &QKeychain::Job::finished, context,
                             [done = std::move(done)](QKeychain::Job* j) {
                                 // An entry that was not there counts as removed, so removing the
                                 // same key twice reports ok both times. The error text is passed
                                 // on regardless, so callers must judge by ok.
                                 const bool ok = j->error() == QKeychain::NoError ||
                                                 j->error() == QKeychain::EntryNotFound;
                                 done(ok, j->errorString());
                             });
        job->start();
    }

private:
    QString m_service;
};

} // namespace

// C linkage keeps the symbol's name unmangled, so it can be looked up by that name at run time.
// The caller owns the returned object. The service pointer must not be null and need only last for
// the call, since the string is copied.
extern "C" Q_DECL_EXPORT CredentialStore* vigil_newKeychainStore(const QString* service) {
    return new KeychainStore(*service);
}
