/*
 * Installs a SQLite VFS that copies the default one and wraps every file it opens. Each I/O method
 * is forwarded to the wrapped real file, except writes, growing truncates, size and chunk hints,
 * and shared-memory mapping, which fail as on a full disk. The real file's handle sits directly
 * after the wrapper in the same block. The destructor unregisters the wrapper and makes the saved
 * VFS the default again.
 */
#include "FullDiskFiles.h"

FullDiskFiles::FullDiskFiles()
{
    // Kept in a static because open and the capture-less io-method lambdas have no instance to
    // reach it through.
    s_real = sqlite3_vfs_find(nullptr);
    m_vfs = *s_real;
    m_vfs.zName = "full-disk";
    // Room for the wrapper plus the real VFS's own file struct, which open places right after the
    // wrapper.
    m_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
    m_vfs.xOpen = &FullDiskFiles::open;
    sqlite3_vfs_register(&m_vfs, 1);
}

FullDiskFiles::~FullDiskFiles()
{
    sqlite3_vfs_unregister(&m_vfs);
    sqlite3_vfs_register(s_real, 1);
}

int FullDiskFiles::open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *wrapper = reinterpret_cast<File *>(file);
    wrapper->real = reinterpret_cast<sqlite3_file *>(wrapper + 1);
    const int code = s_real->xOpen(s_real, name, wrapper->real, flags, outFlags);
    // With pMethods null, SQLite makes no xClose call on the failed wrapper, so a real file that
    // did get methods is closed here instead.
    wrapper->base.pMethods = code == SQLITE_OK ? &s_methods : nullptr;
    if (code != SQLITE_OK && wrapper->real->pMethods)
        wrapper->real->pMethods->xClose(wrapper->real);
    return code;
}

// Version 3 makes SQLite use the shm and fetch entries that follow; the lambdas capture nothing,
// so they convert to the plain function pointers the struct needs.
const sqlite3_io_methods FullDiskFiles::s_methods = {
    3,
    [](sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); },
    [](sqlite3_file *f, void *data, int amount, sqlite3_int64 offset) {
        return real(f)->pMethods->xRead(real(f), data, amount, offset);
    },
    [](sqlite3_file *, const void *, int, sqlite3_int64) { return SQLITE_FULL; },
    [](sqlite3_file *f, sqlite3_int64 size) {
        // Shrinking frees space; growing would take some.
        sqlite3_int64 now = 0;
        real(f)->pMethods->xFileSize(real(f), &now);
        // For example, truncating a 4096-byte file to 0 is passed through, while setting it to
        // 8192 returns SQLITE_FULL.
        return size <= now ? real(f)->pMethods->xTruncate(real(f), size) : SQLITE_FULL;
    },
    [](sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
    [](sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); },
    [](sqlite3_file *f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
    [](sqlite3_file *f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
    [](sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
    [](sqlite3_file *f, int op, void *arg) {
        // No room to grow the file ahead either.
        if (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE)
            return SQLITE_NOTFOUND;
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    },
    [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); },
    [](sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    // A full disk refuses the index's shared memory as it refuses any growing file.
    [](sqlite3_file *, int, int, int, void volatile **) { return SQLITE_IOERR_SHMSIZE; },
    [](sqlite3_file *f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    },
    [](sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); },
    [](sqlite3_file *f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
    [](sqlite3_file *f, sqlite3_int64 offset, int amount, void **out) {
        return real(f)->pMethods->xFetch(real(f), offset, amount, out);
    },
    [](sqlite3_file *f, sqlite3_int64 offset, void *page) {
        return real(f)->pMethods->xUnfetch(real(f), offset, page);
    },
};
