#pragma once

class QThreadPool;

// The client's own threads for long work off the main thread: reading large answers, laying out long
// texts ahead of a list, turning pictures. Qt's painting splits large picture operations (scaling,
// blending) over QThreadPool::globalInstance() and holds the main thread until those pieces are done;
// long work queued there would hold every paint behind it, so none of it goes there.
namespace Workers {

// As many threads as the process may run at once; the threads are made as work comes and end after
// a while without any.
QThreadPool *pool();

} // namespace Workers
