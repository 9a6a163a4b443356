#pragma once

#include "Services/PhotoAlbum.h"

// The photo album in a folder: by default "<pictures folder>/<application name>"
// (QStandardPaths::PicturesLocation). Each picture is a new file with a generated name
// ("IMG_<UTC time>_<n>.<format>"), written atomically: a hidden temporary file (".album-<random>") is
// written and synced, then linked under its name, which fails rather than replace a file that exists.
// On a file system without hard links (vfat, exFAT, some network mounts) the name is taken by an
// exclusive create and the temporary file renamed over it. Files get the mode the umask leaves of
// 0666, as any file the reader saves. Each save first removes the album's temporary files that a save
// stopped in the middle left behind (older than an hour).
class FolderPhotoAlbum : public PhotoAlbum
{
public:
    // An empty folder means the default one, looked up at each save.
    explicit FolderPhotoAlbum(const QString &folder = QString());

    QString folder() const;

    void save(const QImage &image, const QByteArray &originalBytes, QObject *context,
              Completion completion) override;

    // The write itself, on the calling thread: the new file's path, or an empty string on failure
    // (with the reason in error, when given).
    static QString write(const QString &folder, const QImage &image, const QByteArray &originalBytes,
                         QString *error = nullptr);

    // Makes every link() of the album fail with the system error code errorCode, as on a file system
    // without hard links (0 turns it off). For tests: no such file system can be mounted here.
    static void refuseLinksForTesting(int errorCode);

private:
    QString m_folder;
};
