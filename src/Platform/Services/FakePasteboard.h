#pragma once

#include "Services/Pasteboard.h"

#include <QStringList>

// A pasteboard for tests: keeps the text in memory and records every write.
class FakePasteboard : public Pasteboard
{
public:
    void setString(const QString &text) override
    {
        m_text = text;
        writes << text;
    }
    void setSecretString(const QString &text) override
    {
        m_text = text;
        writes << text;
        secretWrites << text;
    }
    QString string() const override { return m_text; }

    QStringList writes;
    // The writes that were marked secret.
    QStringList secretWrites;

private:
    QString m_text;
};
