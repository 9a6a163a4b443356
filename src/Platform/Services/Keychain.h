#pragma once

#include <QString>

#include <functional>

// The protected credential store (the desktop's Secret Service). A store that cannot be reached
// answers Unavailable, and nothing is then written anywhere else (there is no plaintext fallback).
//
// Every request is asynchronous: the answer comes later, from the event loop, never inside the call,
// so that a store that raises a prompt (a keyring to create or unlock) holds nothing while the reader
// answers it. No call runs an event loop of its own: no other answer is delivered from inside it.
class Keychain
{
public:
    enum class Result { Ok, NotFound, Unavailable };
    using Answer = std::function<void(Result result)>;
    // On Ok, secret is the stored text; otherwise it is empty.
    using ReadAnswer = std::function<void(Result result, const QString &secret)>;

    virtual ~Keychain() = default;

    // Starts reading the secret kept under the key; answer hears the outcome, never before the call
    // returns.
    virtual void startRead(const QString &key, ReadAnswer answer) = 0;
    // Starts keeping the secret under the key; answer as above.
    virtual void startWrite(const QString &key, const QString &secret, Answer answer) = 0;
    // Starts removing the key's entry (Ok also when nothing was stored under it); answer as above.
    virtual void startDelete(const QString &key, Answer answer) = 0;
};
