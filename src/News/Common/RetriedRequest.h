#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>

// A GET through APIClient that asks again 5 s after each failure (with nothing stored offline) until
// an answer comes, for the counts that item screens show. A sender keeps at most one such request per
// name: starting it again replaces the one before (its answer and any waiting retry are dropped), and
// everything stops when the sender is destroyed, so `answered` never runs after that.
class RetriedRequest
{
public:
    RetriedRequest() = delete;

    static constexpr int kRetryMs = 5000;

    static void start(QObject *sender, const QString &name, const QString &url,
                      std::function<void(const QJsonValue &)> answered);
    // Whether the sender's request of that name has a retry waiting.
    static bool hasPendingRetry(QObject *sender, const QString &name);
    // Whether the sender's request of that name is on its way.
    static bool isRunning(QObject *sender, const QString &name);
};
