/*
 * Mounts a size-limited tmpfs over a QTemporaryDir inside a private mount namespace. Tests switch
 * the disk between full and not full by filling or deleting a single filler file. The namespace is
 * entered at most once per process, and the destructor detaches the mount only if mounting
 * succeeded.
 */
#include "FullFileSystem.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// Moves this process into a mount namespace of its own, once; false when it may not.
bool privateMounts()
{
    static const bool ok = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        // Private propagation keeps this namespace's mounts from appearing in the parent's.
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return ok;
}

QByteArray fillerPath(const QString &root)
{
    return QFile::encodeName(root + QStringLiteral("/filler"));
}
} // namespace

FullFileSystem::FullFileSystem(qint64 bytes)
{
    if (!m_dir.isValid() || !privateMounts())
        return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
}

FullFileSystem::~FullFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void FullFileSystem::fill()
{
    const int fd = ::open(fillerPath(path()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last partial block.
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
}

void FullFileSystem::release()
{
    ::unlink(fillerPath(path()).constData());
}
