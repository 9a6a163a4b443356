#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The image loader's disk cache: the downloaded bytes of each picture in one file of the cache
// folder, named by a hash of its address. Entries are read and written through DataFolder, like
// every file of the client (never through a FIFO, a link or a folder in an entry's place, which is
// ignored: a fresh copy is fetched). Bounded by bytes: past the capacity the entries used longest
// ago are removed.
class ImageDiskCache
{
public:
    enum class Read { Found, Missing, Damaged };
    // Reads the entry at path (entryPath()), marking it as used now. An entry larger than maxBytes is
    // Damaged without being read; so is one that cannot be read. Missing covers a FIFO, link or folder
    // in the entry's place. Touches nothing of a cache object: callable from any thread.
    static Read readEntry(const QString &path, qint64 maxBytes, QByteArray &bytes);

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    qint64 capacity() const { return m_capacity; }
    void setCapacity(qint64 bytes);

    // Total bytes of the entries.
    qint64 size() const;
    // The entry's bytes when it is there, whole and at most maxBytes; empty otherwise.
    QByteArray data(const QUrl &url, qint64 maxBytes) const;
    void insert(const QUrl &url, const QByteArray &bytes);
    void remove(const QUrl &url);
    void clear();

    // The entry's file for an address (its name depends on the address only).
    QString entryPath(const QUrl &url) const;

private:
    void shrinkTo(qint64 bytes);

    QString m_folder;
    qint64 m_capacity = 0;
    mutable qint64 m_size = -1; // counted on first use
};
