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

    // JPEG (format "jpg") or PNG (format "png") bytes of a width x height picture; sizes are clamped
    // to 8..1280. Empty when the format is unknown.
    QByteArray picture(const QString &name, int width, int height, const QString &format,
                       Style style = Style::Scene);

private:
    QHash<QString, QByteArray> m_cache;
};
