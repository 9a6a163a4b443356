/*
 * Recolours pictures while keeping their shapes. The icon engine keeps a source icon and a colour.
 * Every pixmap it is asked for is taken from the source at the requested size and scale, then
 * passed through tinted(), which fills it with the colour using SourceIn composition. make()
 * returns the source untouched when there is nothing to tint.
 */
#include "TintedIcon.h"

#include <QIconEngine>
#include <QPainter>

namespace {
class TintedIconEngine final : public QIconEngine
{
public:
    TintedIconEngine(const QIcon &source, const QColor &color) : m_source(source), m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The device pixel ratio makes a high-DPI painter get a pixmap at device resolution;
        // without a paint device, 1 is used.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, ratio));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The source is rendered at the exact size and scale before tinting, so vector sources
        // stay sharp.
        return TintedIcon::tinted(m_source.pixmap(size, scale, mode, state), m_color);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_source.actualSize(size, mode, state);
    }

    // QIcon copies the engine when it detaches, so a clone must carry both the source and the
    // colour.
    QIconEngine *clone() const override { return new TintedIconEngine(m_source, m_color); }

    QString key() const override { return QStringLiteral("TintedIconEngine"); }

    bool isNull() override { return m_source.isNull(); }

private:
    QIcon m_source;
    QColor m_color;
};
} // namespace

namespace TintedIcon {

QPixmap tinted(const QPixmap &source, const QColor &color)
{
    if (source.isNull())
        return source;
    QPixmap result = source;
    QPainter painter(&result);
    // SourceIn takes each fill pixel's alpha from the pixmap. Transparent pixels stay clear, and a
    // pixel at half alpha becomes the colour at half alpha.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), result.size()), color);
    return result;
}

QIcon make(const QIcon &source, const QColor &color)
{
    // A null icon or an invalid colour returns the source as is, so callers can pass an unset
    // colour.
    if (source.isNull() || !color.isValid())
        return source;
    return QIcon(new TintedIconEngine(source, color));
}

} // namespace TintedIcon
