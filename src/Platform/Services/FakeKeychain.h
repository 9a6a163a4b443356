#pragma once

#include "Foundation/Scheduler.h"
#include "Services/Keychain.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <algorithm>

// A credential store for tests: keeps the secrets in memory, records the calls, and can play an
// unreachable store and one that answers late (on the Scheduler's clock, as a prompt the reader
// takes time over).
class FakeKeychain : public Keychain
{
public:
    void startRead(const QString &key, ReadAnswer answer) override
    {
        calls << QStringLiteral("read ") + key;
        Result result = Result::Unavailable;
        QString secret;
        if (available) {
            const auto it = secrets.constFind(key);
            result = it == secrets.constEnd() ? Result::NotFound : Result::Ok;
            if (result == Result::Ok)
                secret = *it;
        }
        deliver([answer = std::move(answer), result, secret] {
            if (answer)
                answer(result, secret);
        });
    }
    void startWrite(const QString &key, const QString &secret, Answer answer) override
    {
        calls << QStringLiteral("write ") + key;
        const Result result = available ? Result::Ok : Result::Unavailable;
        if (available)
            secrets.insert(key, secret);
        deliver(result, std::move(answer));
    }
    void startDelete(const QString &key, Answer answer) override
    {
        calls << QStringLiteral("delete ") + key;
        const Result result = available ? Result::Ok : Result::Unavailable;
        if (available)
            secrets.remove(key);
        deliver(result, std::move(answer));
    }

    bool available = true;
    // How long a request takes to answer; 0: on the next pass of the event loop. The outcome is the
    // one the store held when the request started.
    qint64 answerDelayMs = 0;
    QHash<QString, QString> secrets;
    QStringList calls;
    // Requests started and not answered yet, and the most there ever were at once.
    int running = 0;
    int mostAtOnce = 0;

private:
    void deliver(Result result, Answer answer)
    {
        deliver([answer = std::move(answer), result] {
            if (answer)
                answer(result);
        });
    }
    void deliver(std::function<void()> answer)
    {
        mostAtOnce = std::max(mostAtOnce, ++running);
        auto done = [this, answer = std::move(answer)] {
            --running;
            answer();
        };
        if (answerDelayMs > 0)
            Scheduler::after(answerDelayMs, std::move(done), &m_context);
        else
            QMetaObject::invokeMethod(&m_context, std::move(done), Qt::QueuedConnection);
    }

    // Answers still on their way are dropped with the store.
    QObject m_context;
};
