/*
 * Keeps one Request per sender and name as a child of the sender, found again by its object name,
 * so it is destroyed with the sender. A Request sends a GET through APIClient and passes the
 * answer to the stored callback. On failure it schedules another send after kRetryMs, with itself
 * as the context. stop cancels both the running task and any scheduled retry.
 */
#include "RetriedRequest.h"

#include "Common/APIClient.h"

#include "Foundation/Scheduler.h"
#include "Network/HTTPTask.h"

#include <QPointer>

namespace {

const QString kPrefix = QStringLiteral("RetriedRequest.");

// The request of one sender and name: a child of the sender, so it ends with it.
class Request : public QObject
{
public:
    // An existing request of that name is reused, so a new start replaces the old one instead of
    // running beside it.
    static Request *of(QObject *sender, const QString &name)
    {
        if (Request *existing = find(sender, name))
            return existing;
        return new Request(sender, name);
    }

    static Request *find(QObject *sender, const QString &name)
    {
        // Only direct children of the sender are searched.
        return static_cast<Request *>(
            sender->findChild<QObject *>(kPrefix + name, Qt::FindDirectChildrenOnly));
    }

    void start(const QString &url, std::function<void(const QJsonValue &)> answered)
    {
        // Stopping first drops the previous task and retry, so they cannot deliver or resend after
        // this start.
        stop();
        m_url = url;
        m_answered = std::move(answered);
        send();
    }

    bool hasPendingRetry() const { return m_retry && Scheduler::isPending(m_retry); }
    bool isRunning() const { return !m_task.isNull(); }

private:
    Request(QObject *sender, const QString &name) : QObject(sender) { setObjectName(kPrefix + name); }
    ~Request() override { stop(); }

    void stop()
    {
        if (m_task)
            m_task->cancel();
        m_task = nullptr;
        if (m_retry)
            Scheduler::cancel(m_retry);
        m_retry = 0;
    }

    void send()
    {
        m_retry = 0;
        QPointer<Request> self = this;
        m_task = APIClient::sharedClient()->GET(
            m_url, {},
            [self](HTTPTask *, const QJsonValue &answer) {
                if (!self)
                    return;
                // The task pointer is cleared before the callback runs, so isRunning reports false
                // inside it, and a callback that starts the request again is not undone
                // afterwards.
                self->m_task = nullptr;
                if (self->m_answered)
                    self->m_answered(answer);
            },
            [self](HTTPTask *, const HTTPError &) {
                if (!self)
                    return;
                self->m_task = nullptr;
                self->m_retry = Scheduler::after(
                    RetriedRequest::kRetryMs,
                    [self] {
                        if (self)
                            self->send();
                    },
                    self);
            });
    }

    QString m_url;
    std::function<void(const QJsonValue &)> m_answered;
    QPointer<HTTPTask> m_task;
    Scheduler::TimerId m_retry = 0;
};

} // namespace

void RetriedRequest::start(QObject *sender, const QString &name, const QString &url,
                           std::function<void(const QJsonValue &)> answered)
{
    if (!sender)
        return;
    Request::of(sender, name)->start(url, std::move(answered));
}

bool RetriedRequest::hasPendingRetry(QObject *sender, const QString &name)
{
    const Request *request = sender ? Request::find(sender, name) : nullptr;
    return request && request->hasPendingRetry();
}

bool RetriedRequest::isRunning(QObject *sender, const QString &name)
{
    const Request *request = sender ? Request::find(sender, name) : nullptr;
    return request && request->isRunning();
}
