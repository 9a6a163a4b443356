#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs mounted on a temporary folder, in a mount namespace of this test process (so that
// nothing stays mounted if the test dies), for tests of a full disk. Mounting needs the right to
// mount; where it is missing, mounted() is false and tests inject the write error instead.
class FullFileSystem
{
public:
    explicit FullFileSystem(qint64 bytes = 512 * 1024);
    ~FullFileSystem();

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Writes a filler file until the file system is full.
    void fill();
    // Removes the filler again.
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
