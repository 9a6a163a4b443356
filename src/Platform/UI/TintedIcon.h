#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// Template pictures: only a picture's shape counts, every visible pixel takes one colour. Bar items
// and tab items that are given a tint colour draw their pictures this way.
namespace TintedIcon {
// The pixmap with every pixel's colour replaced by `color`, its alpha kept.
QPixmap tinted(const QPixmap &source, const QColor &color);
// An icon drawing `source` in `color` at any size asked of it (a scalable picture stays sharp).
QIcon make(const QIcon &source, const QColor &color);
} // namespace TintedIcon
