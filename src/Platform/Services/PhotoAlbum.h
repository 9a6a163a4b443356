#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QObject;

// The photo album: pictures the user keeps are written as new files into a folder of the user's
// pictures. A save never replaces an existing file and runs off the main thread; its completion runs
// on the main thread.
class PhotoAlbum
{
public:
    // ok is false when the picture could not be written; path is the new file when it was.
    using Completion = std::function<void(bool ok, const QString &path)>;

    virtual ~PhotoAlbum() = default;

    // Writes the picture: originalBytes as they are when they hold a picture in a common format
    // (JPEG, PNG, GIF, WebP), else image as PNG. With a context object, the completion is dropped
    // when the context is destroyed before the write ends.
    virtual void save(const QImage &image, const QByteArray &originalBytes, QObject *context,
                      Completion completion) = 0;

    // The message shown when a save failed.
    static QString failureText() { return QStringLiteral("保存失败，请重试"); }
    // The message shown when a save succeeded.
    static QString successText() { return QStringLiteral("保存成功！"); }
};
