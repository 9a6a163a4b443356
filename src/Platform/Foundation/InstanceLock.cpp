#include "InstanceLock.h"

#include "DataFolder.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock()
{
    // Closing the file releases the lock; the file stays, so that no second start ever locks a
    // different file of the same name.
    if (m_fd >= 0)
        ::close(m_fd);
}

QString InstanceLock::lockFilePath()
{
    return DataFolder::filePath(DataFolder::ClientFile::InstanceLock);
}

InstanceLock::Result InstanceLock::acquire()
{
    const QString path = lockFilePath();
    if (path.isEmpty())
        return Result::Unavailable;
    DataFolder::ReadStatus status = DataFolder::ReadStatus::Read;
    int fd = DataFolder::openRegularFile(path, O_RDWR | O_CREAT, &status);
    // A FIFO, a link or a folder in its place, or a file that cannot be opened (no access), is moved
    // aside and a lock file of our own made.
    if (fd < 0 && status != DataFolder::ReadStatus::Missing &&
        !DataFolder::setAside(path, QStringLiteral("unusable")).isEmpty())
        fd = DataFolder::openRegularFile(path, O_RDWR | O_CREAT | O_EXCL, &status);
    if (fd < 0)
        return Result::Unavailable;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::HeldByAnother : Result::Unavailable;
    }
    m_fd = fd;
    // For a reader: which process holds the data folder. Only information: the lock holds whether
    // or not the note could be written.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    [[maybe_unused]] const bool noted =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size();
    return Result::Acquired;
}
