/*
 * Construction counts the task in the network activity indicator. release() undoes that once,
 * stops the deadline timer and schedules deletion. cancel() aborts a running task and releases it
 * at once. stop() records why the reply is aborted and leaves the finish to report failure.
 */
#include "HTTPTask.h"

#include "Network/NetworkActivityIndicator.h"

#include <QNetworkReply>

HTTPTask::HTTPTask(const QNetworkRequest &request, QObject *parent) : QObject(parent), m_request(request)
{
    NetworkActivityIndicator::instance().increment();
}

QByteArray HTTPTask::responseHeader(const QByteArray &name) const
{
    // Names compare case-insensitively; the first matching header wins.
    for (const auto &[key, value] : m_responseHeaders) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HTTPTask::cancel()
{
    if (m_state != State::Running)
        return;
    m_state = State::Cancelled;
    if (m_reply)
        m_reply->abort();
    release();
}

void HTTPTask::stop(Stop reason)
{
    // A reason is recorded once, and only while the reply is unfinished.
    if (m_state != State::Running || m_stop != Stop::None || !m_reply || m_reply->isFinished())
        return;
    m_stop = reason;
    m_reply->abort();
}

void HTTPTask::release()
{
    // Guards against decrementing the activity count twice.
    if (m_released)
        return;
    m_released = true;
    Scheduler::cancel(m_deadline);
    NetworkActivityIndicator::instance().decrement();
    deleteLater();
}
