#pragma once

#include <QString>

// The general pasteboard (the system clipboard).
class Pasteboard
{
public:
    virtual ~Pasteboard() = default;
    virtual void setString(const QString &text) = 0;
    virtual QString string() const = 0;
};
