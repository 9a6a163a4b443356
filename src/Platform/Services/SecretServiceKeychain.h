#pragma once

#include "Services/Keychain.h"

namespace QKeychain {
class Job;
}

// The credential store on Linux: QtKeychain on the session's Secret Service (e.g. GNOME Keyring),
// with the plaintext fallback switched off. Entries are kept under the service name given (one per
// data folder, so separate installs keep separate sessions).
class SecretServiceKeychain : public Keychain
{
public:
    explicit SecretServiceKeychain(const QString &service);

    void startRead(const QString &key, ReadAnswer answer) override;
    void startWrite(const QString &key, const QString &secret, Answer answer) override;
    void startDelete(const QString &key, Answer answer) override;

private:
    static void start(QKeychain::Job *job, ReadAnswer answer, bool missingIsOk);

    QString m_service;
};
