#include "SecretServiceKeychain.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// Starts the job and waits for its answer. The wait is a deadline on a blocking call to another
// process, not a delay of the client, so it runs on real time (a local QTimer) even under the test
// clock. User input is held back while waiting. A job that misses the deadline deletes itself once
// it finishes.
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

Keychain::Result SecretServiceKeychain::writePassword(const QString &key, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    return resultOf(runJob(job));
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

Keychain::Result SecretServiceKeychain::deletePassword(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const Result result = resultOf(runJob(job));
    return result == Result::NotFound ? Result::Ok : result;
}
