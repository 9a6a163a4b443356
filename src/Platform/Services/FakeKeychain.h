#pragma once

#include "Services/Keychain.h"

#include <QHash>
#include <QStringList>

// A credential store for tests: keeps the secrets in memory, records the calls, and can play an
// unreachable store.
class FakeKeychain : public Keychain
{
public:
    Result writePassword(const QString &key, const QString &secret) override
    {
        calls << QStringLiteral("write ") + key;
        if (!available)
            return Result::Unavailable;
        secrets.insert(key, secret);
        return Result::Ok;
    }
    Result readPassword(const QString &key, QString &secret) override
    {
        calls << QStringLiteral("read ") + key;
        if (!available)
            return Result::Unavailable;
        const auto it = secrets.constFind(key);
        if (it == secrets.constEnd())
            return Result::NotFound;
        secret = *it;
        return Result::Ok;
    }
    Result deletePassword(const QString &key) override
    {
        calls << QStringLiteral("delete ") + key;
        if (!available)
            return Result::Unavailable;
        secrets.remove(key);
        return Result::Ok;
    }

    bool available = true;
    QHash<QString, QString> secrets;
    QStringList calls;
};
