#pragma once

#include <QString>

#include <functional>

// The protected credential store (the desktop's Secret Service). A store that cannot be reached
// answers Unavailable, and nothing is then written anywhere else (there is no plaintext fallback).
//
// The read is synchronous (it waits for the store's answer for a few seconds at most); it runs once,
// when the session is restored. Writes and deletes are asynchronous: the answer comes later, from the
// event loop, so that a store that raises a prompt (a keyring to create or unlock) holds nothing
// while the reader answers it, and no other answer is delivered from inside the call.
class Keychain
{
public:
    enum class Result { Ok, NotFound, Unavailable };
    using Answer = std::function<void(Result result)>;

    virtual ~Keychain() = default;

    // On Ok, secret holds the stored text; otherwise it is left as it was.
    virtual Result readPassword(const QString &key, QString &secret) = 0;
    // Starts keeping the secret under the key; answer hears the outcome, never before the call
    // returns.
    virtual void startWrite(const QString &key, const QString &secret, Answer answer) = 0;
    // Starts removing the key's entry (Ok also when nothing was stored under it); answer as above.
    virtual void startDelete(const QString &key, Answer answer) = 0;
};
