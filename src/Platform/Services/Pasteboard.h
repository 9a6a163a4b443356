#pragma once

#include <QString>

// The general pasteboard (the system clipboard).
class Pasteboard
{
public:
    virtual ~Pasteboard() = default;
    virtual void setString(const QString &text) = 0;
    // Puts a secret (a card password) on the pasteboard, marked so that clipboard managers keep no
    // history of it.
    virtual void setSecretString(const QString &text) = 0;
    virtual QString string() const = 0;
};
