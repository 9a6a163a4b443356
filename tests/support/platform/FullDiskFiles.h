#pragma once

#include <sqlite3.h>

// A full disk at the SQLite layer: while installed (as the default file system of SQLite) every
// write of a database, its log or its index fails as a full disk does; the files are made and read
// as usual.
class FullDiskFiles
{
public:
    FullDiskFiles();
    ~FullDiskFiles();
    FullDiskFiles(const FullDiskFiles &) = delete;
    FullDiskFiles &operator=(const FullDiskFiles &) = delete;

private:
    struct File
    {
        sqlite3_file base;
        sqlite3_file *real;
    };
    static sqlite3_file *real(sqlite3_file *file) { return reinterpret_cast<File *>(file)->real; }

    static int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags);

    static inline sqlite3_vfs *s_real = nullptr;
    static const sqlite3_io_methods s_methods;
    sqlite3_vfs m_vfs{};
};
