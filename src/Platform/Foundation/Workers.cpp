#include "Workers.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

Q_GLOBAL_STATIC(QThreadPool, workerPool)

// Run as the application object goes, where it waits for the global pool: no work outlives the
// application whose fonts and objects it may use.
void waitForWorkers()
{
    if (workerPool.exists())
        workerPool()->waitForDone();
}

} // namespace

namespace Workers {

QThreadPool *pool()
{
    static const bool waited = [] {
        qAddPostRoutine(waitForWorkers);
        return true;
    }();
    Q_UNUSED(waited);
    return workerPool();
}

} // namespace Workers
