#include "InstanceLock.h"

#include "DataFolder.h"

#include <QLockFile>

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock() = default;

QString InstanceLock::lockFilePath()
{
    const QString root = DataFolder::root();
    return root.isEmpty() ? QString() : root + QStringLiteral("/newsclient.lock");
}

InstanceLock::Result InstanceLock::acquire()
{
    const QString path = lockFilePath();
    if (path.isEmpty())
        return Result::Unavailable;
    m_lock = std::make_unique<QLockFile>(path);
    // A lock is stale only when its process is gone (QLockFile checks the process id and host).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Result::Acquired;
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    return error == QLockFile::LockFailedError ? Result::HeldByAnother : Result::Unavailable;
}
