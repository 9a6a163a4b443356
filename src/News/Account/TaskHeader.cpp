/*
 * Picks one of three header pictures drawn for set screen widths and renders it at the
 * application's pixel ratio. It also makes the navigation title label of the points screens.
 */
#include "TaskHeader.h"

#include "UI/Label.h"

#include <QGuiApplication>
#include <QIcon>

#include <array>
#include <cmath>
#include <cstdlib>

namespace {
struct Drawn
{
    int width;
    int height;
    const char *resource;
};
constexpr std::array<Drawn, 3> kDrawn{{{320, 151, ":/shop/task_header_320.svg"},
                                       {375, 177, ":/shop/task_header_375.svg"},
                                       {414, 195, ":/shop/task_header_414.svg"}}};
} // namespace

namespace TaskHeader {

Picture forWidth(int width)
{
    // Only an exact width matches; any other width gives an empty Picture.
    for (const Drawn &drawn : kDrawn) {
        if (drawn.width == width)
            return {QString::fromLatin1(drawn.resource), drawn.height};
    }
    return {};
}

Picture nearestForWidth(int width)
{
    if (width <= 0)
        return {};
    // Starts from the first drawn picture and keeps the one closest in width. For width 360 the
    // distances are 40, 15 and 54, so the 375 picture wins, with height 177 × 360 / 375 = 169.92,
    // rounded to 170.
    const Drawn *nearest = &kDrawn.front();
    for (const Drawn &drawn : kDrawn) {
        if (std::abs(drawn.width - width) < std::abs(nearest->width - width))
            nearest = &drawn;
    }
    return {QString::fromLatin1(nearest->resource),
            int(std::lround(double(nearest->height) * width / nearest->width))};
}

QPixmap pixmap(const Picture &picture, int width)
{
    // An empty resource, or a zero or negative width or height, gives a null pixmap rather than
    // asking the icon for a size.
    if (picture.resource.isEmpty() || width <= 0 || picture.height <= 0)
        return {};
    return QIcon(picture.resource).pixmap(QSize(width, picture.height), qApp->devicePixelRatio());
}

Label *makeTitleView()
{
    auto *title = new Label(QStringLiteral("赛迅 +"));
    title->resize(200, 30);
    title->setTextColor(Qt::white);
    title->setFontSize(20, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

} // namespace TaskHeader
