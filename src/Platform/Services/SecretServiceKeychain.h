#pragma once

#include "Services/Keychain.h"

// The credential store on Linux: QtKeychain on the session's Secret Service (e.g. GNOME Keyring),
// with the plaintext fallback switched off. Entries are kept under the service name given (one per
// data folder, so separate installs keep separate sessions).
class SecretServiceKeychain : public Keychain
{
public:
    explicit SecretServiceKeychain(const QString &service);

    Result writePassword(const QString &key, const QString &secret) override;
    Result readPassword(const QString &key, QString &secret) override;
    Result deletePassword(const QString &key) override;

    // How long a call waits for the store before it counts as unreachable.
    static constexpr int kTimeoutMs = 5000;

private:
    QString m_service;
};
