#pragma once

#include <QString>

// One client per data folder: an exclusive flock(2) on "newsclient.lock" in the data folder, held
// while the client runs. The kernel releases it when the process ends in any way (kill -9
// included), so whatever the file holds never keeps a later start out: its content (the holder's
// process id) is only information for a reader.
class InstanceLock
{
public:
    enum class Result {
        Acquired,      // this process is the data folder's client
        HeldByAnother, // another running client has the data folder
        Unavailable    // the lock file cannot be made (no data folder): nothing is guaranteed
    };

    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Result acquire();
    static QString lockFilePath();

private:
    int m_fd = -1;
};
