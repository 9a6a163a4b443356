#pragma once

#include <QString>

// The protected credential store (the desktop's Secret Service). Calls are synchronous: they wait
// for the store's answer for a few seconds at most. A store that cannot be reached answers
// Unavailable, and nothing is then written anywhere else (there is no plaintext fallback).
class Keychain
{
public:
    enum class Result { Ok, NotFound, Unavailable };

    virtual ~Keychain() = default;

    virtual Result writePassword(const QString &key, const QString &secret) = 0;
    // On Ok, secret holds the stored text; otherwise it is left as it was.
    virtual Result readPassword(const QString &key, QString &secret) = 0;
    // Ok also when nothing was stored under the key.
    virtual Result deletePassword(const QString &key) = 0;
};
