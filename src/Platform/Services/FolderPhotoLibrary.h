#pragma once

#include "Services/PhotoLibrary.h"

// The photo library of a folder, by default the user's pictures folder
// (QStandardPaths::PicturesLocation): the folder itself is the first group (the pictures saved there),
// each direct sub-folder another group, by name. Only regular files count (no links, no FIFOs or
// devices, which could block a read), and only those whose header reads as a picture; hidden files and
// folders are left out. Files are listed by name.
class FolderPhotoLibrary : public PhotoLibrary
{
public:
    // The most bytes a picture file is read with; larger files are left out.
    static constexpr qint64 kMaximumFileBytes = 64ll * 1024 * 1024;

    // An empty folder means the default one, looked up at each listing.
    explicit FolderPhotoLibrary(const QString &folder = QString());

    QString folder() const;

    QList<Group> groups() override;
    void requestThumbnail(const QString &asset, int side, QObject *context,
                          ImageCompletion completion) override;
    QImage image(const QString &asset, int maxSide) override;

    // The pictures directly in folder, by name (see above).
    static QStringList picturesIn(const QString &folder);

private:
    QString m_folder;
};
