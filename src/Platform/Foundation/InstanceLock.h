#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One client per data folder: "newsclient.lock" in the data folder, held while the client runs. A
// lock left by a client that ended without removing it (its process is gone) is taken over.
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

    Result acquire();
    static QString lockFilePath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
