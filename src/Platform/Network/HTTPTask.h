#pragma once

#include "Foundation/Scheduler.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

class QNetworkReply;

// One request of an HTTPSessionManager. The manager owns it: it is deleted after its handler has
// returned (or after it is cancelled), so keep it in a QPointer beyond that.
class HTTPTask : public QObject
{
    Q_OBJECT
public:
    enum class State { Running, Completed, Cancelled };

    // The request as it was built: complete URL (with the query of a GET) and headers.
    QNetworkRequest originalRequest() const { return m_request; }
    QUrl url() const { return m_request.url(); }
    // The HTTP status of the answer; 0 until an answer came (and for a transfer that failed).
    int statusCode() const { return m_statusCode; }
    // A header of the answer, empty when absent.
    QByteArray responseHeader(const QByteArray &name) const;
    State state() const { return m_state; }

    // Stops a running request. A cancelled task calls neither of its handlers.
    void cancel();

private:
    friend class HTTPSessionManager;
    // Why the manager stopped a transfer itself; the task then fails as a network failure.
    enum class Stop { None, Deadline, TooLarge };

    HTTPTask(const QNetworkRequest &request, QObject *parent);
    // Ends the task's share of the network activity and schedules its deletion (once).
    void release();
    // Aborts the running transfer for the reason given; its finished signal reports the failure.
    void stop(Stop reason);

    QNetworkRequest m_request;
    QPointer<QNetworkReply> m_reply;
    State m_state = State::Running;
    Stop m_stop = Stop::None;
    // What has come of the answer's body, in the pieces the reply handed over, and their total size.
    QList<QByteArray> m_bodyPieces;
    qsizetype m_bodySize = 0;
    Scheduler::TimerId m_deadline = 0;
    int m_statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> m_responseHeaders;
    bool m_released = false;
};
