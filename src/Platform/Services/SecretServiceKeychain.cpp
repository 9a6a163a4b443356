#include "SecretServiceKeychain.h"

#include <QCoreApplication>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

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

// A write's or delete's answer hears the outcome only.
Keychain::ReadAnswer outcomeOnly(Keychain::Answer answer)
{
    if (!answer)
        return {};
    return [answer = std::move(answer)](Keychain::Result result, const QString &) { answer(result); };
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(const QString &service) : m_service(service) {}

// Starts the job; answer hears its outcome (and a read's text) from the job's finished signal,
// always after this call has returned (a job that fails at once, with no store on the bus, is
// answered on the next pass of the event loop). The job deletes itself once it has answered.
void SecretServiceKeychain::start(QKeychain::Job *job, ReadAnswer answer, bool missingIsOk)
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
                         QString secret;
                         if (const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished);
                             read && result == Result::Ok)
                             secret = read->textData();
                         if (*starting)
                             QMetaObject::invokeMethod(
                                 QCoreApplication::instance(),
                                 [answer, result, secret] { answer(result, secret); }, Qt::QueuedConnection);
                         else
                             answer(result, secret);
                     });
    job->start();
    *starting = false;
}

void SecretServiceKeychain::startRead(const QString &key, ReadAnswer answer)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    start(job, std::move(answer), false);
}

void SecretServiceKeychain::startWrite(const QString &key, const QString &secret, Answer answer)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    start(job, outcomeOnly(std::move(answer)), false);
}

void SecretServiceKeychain::startDelete(const QString &key, Answer answer)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    start(job, outcomeOnly(std::move(answer)), true);
}
