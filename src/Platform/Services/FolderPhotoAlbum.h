#pragma once

#include "Services/PhotoAlbum.h"

// The photo album in a folder: by default "<pictures folder>/<application name>"
// (QStandardPaths::PicturesLocation). Each picture is a new file with a generated name
// ("IMG_<UTC time>_<n>.<format>"), written atomically: a temporary file is written and synced, then
// linked under its name, which fails rather than replace a file that exists.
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

private:
    QString m_folder;
};
