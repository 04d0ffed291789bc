// The system keychain of the device library (QtKeychain: Secret Service on Linux, Keychain,
// Keystore).
#include "CredentialStore.h"

#include <qt6keychain/keychain.h>

namespace {

using vigil::CredentialStore;

// Runs each operation as a QtKeychain job of its own, so calls share only the service name. The
// callback moves into the job's finished handler and may therefore run after the method has
// returned.
class KeychainStore final : public CredentialStore {
public:
    explicit KeychainStore(QString service) : m_service(std::move(service)) {}

    void read(const QString& key, ReadDone done) override {
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        // The job has no parent and nobody keeps the pointer: it deletes itself once finished.
        job->setAutoDelete(true);
        job->setKey(key);
        QObject::connect(
            job, &QKeychain::Job::finished, [done = std::move(done)](QKeychain::Job* j) {
                auto* r = static_cast<QKeychain::ReadPasswordJob*>(j);
                // A missing entry and a keychain error both read as nullopt; a stored empty
                // password arrives as an empty string inside the optional.
                if (done)
                    done(r->error() == QKeychain::NoError ? std::optional(r->textData())
                                                          : std::nullopt);
            });
        // Started only after the handler is connected, so the result cannot be missed.
        job->start();
    }

    void write(const QString& key, const QString& value, WriteDone done) override {
        auto* job = new QKeychain::WritePasswordJob(m_service);
        job->setAutoDelete(true);
        job->setKey(key);
        job->setTextData(value);
        QObject::connect(job, &QKeychain::Job::finished,
                         [done = std::move(done)](QKeychain::Job* j) {
                             if (done) done(j->error() == QKeychain::NoError, j->errorString());
                         });
        job->start();
    }

    void remove(const QString& key, WriteDone done) override {
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        job->setAutoDelete(true);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished,
                         [done = std::move(done)](QKeychain::Job* j) {
                             // An entry that was not there counts as removed. The error string is
                             // passed on in either case, so callers must go by ok.
                             const bool ok = j->error() == QKeychain::NoError ||
                                             j->error() == QKeychain::EntryNotFound;
                             if (done) done(ok, j->errorString());
                         });
        job->start();
    }

private:
    QString m_service;
};

} // namespace

// C linkage keeps the symbol name unmangled, so it can be looked up by name in the loaded library.
// The service must not be null and is copied; the caller owns the returned store.
extern "C" Q_DECL_EXPORT CredentialStore* vigil_newKeychainStore(const QString* service) {
    return new KeychainStore(*service);
}
