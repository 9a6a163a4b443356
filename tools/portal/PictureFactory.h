#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Draws the portal's sample pictures: deterministic, small, made on first request and kept.
// A name gives the colours and shapes, so one URL always answers the same picture.
class PictureFactory
{
public:
    enum class Style { Scene, Avatar };

    // JPEG (format "jpg"), PNG (format "png") or GIF (format "gif") bytes of a width x height picture;
    // sizes are clamped to 8..1280. Empty when the format is unknown.
    QByteArray picture(const QString &name, int width, int height, const QString &format,
                       Style style = Style::Scene);

    // A small PNG whose header declares width x height pixels (far more than its data holds).
    static QByteArray pngDeclaringSize(quint32 width, quint32 height);

private:
    QHash<QString, QByteArray> m_cache;
};
