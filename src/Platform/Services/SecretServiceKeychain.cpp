#include "SecretServiceKeychain.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Starts the job and waits for its answer (the read at the session's restore only). The wait is a deadline on
// a blocking call to another process, not a delay of the client, so it runs on real time (a local QTimer)
// even under the test clock. User input is held back while waiting. A job that misses the deadline deletes
// itself once it finishes.
QKeychain::Error runJob(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!finished) {
        deadline.start(SecretServiceKeychain::kTimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        QObject::disconnect(job, nullptr, &loop, nullptr);
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        return QKeychain::NoBackendAvailable;
    }
    const QKeychain::Error error = job->error();
    delete job;
    return error;
}

Keychain::Result resultOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return Keychain::Result::Ok;
    case QKeychain::EntryNotFound:
        return Keychain::Result::NotFound;
    default:
        return Keychain::Result::Unavailable;
    }
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(const QString &service) : m_service(service) {}

// Starts the job; answer hears its outcome from the job's finished signal, always after this call
// has returned (a job that fails at once, with no store on the bus, is answered on the next pass of
// the event loop). The job deletes itself once it has answered.
void SecretServiceKeychain::start(QKeychain::Job *job, Answer answer, bool missingIsOk)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    auto starting = std::make_shared<bool>(true);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [answer = std::move(answer), missingIsOk, starting](QKeychain::Job *finished) {
                         Result result = resultOf(finished->error());
                         if (missingIsOk && result == Result::NotFound)
                             result = Result::Ok;
                         if (!answer)
                             return;
                         if (*starting)
                             QMetaObject::invokeMethod(
                                 QCoreApplication::instance(), [answer, result] { answer(result); },
                                 Qt::QueuedConnection);
                         else
                             answer(result);
                     });
    job->start();
    *starting = false;
}

void SecretServiceKeychain::startWrite(const QString &key, const QString &secret, Answer answer)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    start(job, std::move(answer), false);
}

Keychain::Result SecretServiceKeychain::readPassword(const QString &key, QString &secret)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    // The job is deleted by runJob(): read its text from the finished signal first.
    QString text;
    QObject receiver; // ends the connection with this call, should the job outlive it
    QObject::connect(job, &QKeychain::Job::finished, &receiver, [job, &text] {
        if (job->error() == QKeychain::NoError)
            text = job->textData();
    });
    const Result result = resultOf(runJob(job));
    if (result == Result::Ok)
        secret = text;
    return result;
}

void SecretServiceKeychain::startDelete(const QString &key, Answer answer)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    start(job, std::move(answer), true);
}
