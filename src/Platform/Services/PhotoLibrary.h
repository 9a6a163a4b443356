#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The photo library: the pictures the user keeps, in groups (albums). A picture is named by an id
// the library gives out (its path for the folder library); pictures come back upright (their stored
// orientation applied) and bounded in size.
class PhotoLibrary
{
public:
    struct Group
    {
        QString name;       // shown to the user as plain text
        QStringList assets; // the pictures' ids, in the library's order
    };
    using ImageCompletion = std::function<void(const QImage &picture)>;

    virtual ~PhotoLibrary() = default;

    // The groups holding at least one picture, the group of saved pictures first. Lists only: no
    // picture is decoded.
    virtual QList<Group> groups() = 0;
    // Decodes the picture off the main thread, scaled down to fit side x side; completion runs on
    // the main thread with the picture (null when it does not decode), unless context is gone by
    // then.
    virtual void requestThumbnail(const QString &asset, int side, QObject *context,
                                  ImageCompletion completion) = 0;
    // The picture scaled down to fit maxSide x maxSide when larger, decoded on the calling thread;
    // null when it does not decode.
    virtual QImage image(const QString &asset, int maxSide) = 0;
};
