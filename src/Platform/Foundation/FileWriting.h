#pragma once

#include <QByteArray>

// The one write path of the client's own files: DataFolder's atomic writes and appends, and the
// pictures the photo album saves. DataFolder::failWritesForTesting() makes the next write fail as a
// full disk does.
namespace FileWriting {
// Writes all of data to an open file, retrying interrupted and partial writes; false, with errno set,
// on failure. Only a write that may fail as injected (see DataFolder::failWritesForTesting()) takes
// the injected fault.
bool writeAll(int fd, const QByteArray &data, bool injectable = true);
} // namespace FileWriting
