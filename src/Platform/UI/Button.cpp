#include "Button.h"

#include "Font.h"
#include "WrappedText.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// How much of a button that is off shows when it has no look of its own for that state.
constexpr qreal kOffOpacity = 0.4;

QPixmap darkened(const QPixmap &source)
{
    QPixmap result = source;
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(result.rect(), QColor(0, 0, 0, 90));
    return result;
}

// The image's own size in logical pixels (the largest it offers), capped to the space given. Asked
// with the space itself: a scalable (SVG) icon renders itself at the size it is asked about, so a
// larger question would draw a huge picture on every paint.
QSize naturalSize(const QIcon &icon, const QSize &limit)
{
    if (limit.isEmpty())
        return {};
    QSize size = icon.actualSize(limit);
    if (size.isEmpty())
        return {};
    if (size.width() > limit.width() || size.height() > limit.height())
        size.scale(limit, Qt::KeepAspectRatio);
    return size;
}

// The space sizeHint() asks a picture about. A picture made of pixels answers with its own size at no
// cost; a scalable (SVG) one has no size of its own, renders itself at whatever size it is asked about
// and answers that, so it is asked about a box no button picture exceeds: a huge box would render a
// huge picture at every layout.
QSize hintLimit(const QIcon &icon)
{
    constexpr int kLargestPixelPicture = 4096;
    constexpr int kLargestScalablePicture = 256;
    const int side = icon.availableSizes().isEmpty() ? kLargestScalablePicture : kLargestPixelPicture;
    return QSize(side, side);
}
} // namespace

Button::Button(QWidget *parent) : Button(Custom, parent) {}

Button::Button(Type type, QWidget *parent) : QAbstractButton(parent), m_type(type)
{
    setFont(Font::system(type == System ? 15 : 17));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_handler) {
            Handler handler = m_handler; // the handler may replace itself
            handler();
        }
    });
}

template <typename T> T Button::lookup(const QHash<int, T> &values, State state) const
{
    const int key = int(state);
    if (auto it = values.constFind(key); it != values.constEnd())
        return *it;
    if (state.testFlag(Selected)) {
        if (auto it = values.constFind(int(Selected)); it != values.constEnd())
            return *it;
    }
    return values.value(int(Normal));
}

void Button::setTitle(const QString &title, State state)
{
    m_titles.insert(int(state), title);
    updateGeometry();
    update();
}

QString Button::title(State state) const
{
    return lookup(m_titles, state);
}

void Button::setTitleColor(const QColor &color, State state)
{
    m_titleColors.insert(int(state), color);
    update();
}

QColor Button::titleColor(State state) const
{
    QColor color = lookup(m_titleColors, state);
    if (color.isValid())
        return color;
    if (m_type == System)
        return state.testFlag(Disabled) ? QColor(0, 0, 0, 64) : m_tintColor;
    return Qt::white;
}

void Button::setImage(const QIcon &image, State state)
{
    m_images.insert(int(state), image);
    updateGeometry();
    update();
}

QIcon Button::image(State state) const
{
    return lookup(m_images, state);
}

void Button::setBackgroundImage(const QIcon &image, State state)
{
    m_backgrounds.insert(int(state), image);
    update();
}

QIcon Button::backgroundImage(State state) const
{
    return lookup(m_backgrounds, state);
}

bool Button::hasOwnLook(StateFlag flag) const
{
    for (const QList<int> &keys : {m_titles.keys(), m_titleColors.keys(), m_images.keys(),
                                   m_backgrounds.keys(), m_backgroundColors.keys()}) {
        for (const int key : keys) {
            if (key & flag)
                return true;
        }
    }
    return false;
}

Button::State Button::currentState() const
{
    State state = Normal;
    if (!isEnabled())
        state |= Disabled;
    if (isDown())
        state |= Highlighted;
    if (m_selected)
        state |= Selected;
    return state;
}

void Button::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void Button::setTintColor(const QColor &color)
{
    m_tintColor = color;
    update();
}

void Button::setBackgroundColor(const QColor &color, State state)
{
    m_backgroundColors.insert(int(state), color);
    update();
}

QColor Button::backgroundColor(State state) const
{
    return lookup(m_backgroundColors, state);
}

void Button::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

QSize Button::sizeHint() const
{
    const State state = currentState();
    const QIcon picture = image(state);
    const QSize imageSize = naturalSize(picture, hintLimit(picture));
    const QString text = title(state);
    int width = imageSize.width();
    int height = imageSize.height();
    if (!text.isEmpty()) {
        // The title's room as displayedTitle() measures it, so a button of its size hint cuts nothing.
        width += WrappedText::lineWidth(text, font());
        height = std::max(height, WrappedText::heightForLines(font(), 1));
    }
    if (m_type == System)
        height = std::max(height, 30);
    const QIcon backgroundPicture = backgroundImage(state);
    const QSize background = naturalSize(backgroundPicture, hintLimit(backgroundPicture));
    return QSize(std::max(width, background.width()), std::max(height, background.height()));
}

QString Button::displayedTitle() const
{
    const QSize imageSize = naturalSize(image(currentState()), size());
    const int available = std::max(0, width() - imageSize.width() - std::max(0, m_contentLeftInset));
    return WrappedText::elided(currentTitle(), font(), available, Qt::ElideMiddle);
}

void Button::setContentLeftInset(int inset)
{
    m_contentLeftInset = inset;
    update();
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const State state = currentState();
    const QRect bounds = rect();
    const bool pressed = state.testFlag(Highlighted);
    const bool ownHighlight = m_titles.contains(int(state)) || m_images.contains(int(state)) ||
                              m_titleColors.contains(int(state)) || m_backgrounds.contains(int(state));
    // A button that is off and has no look of its own for it is drawn dimmed, so that it never looks
    // like one that takes a click (a System button's title has its own faded colour already).
    const bool dimmed = state.testFlag(Disabled) && !hasOwnLook(Disabled);
    if (dimmed)
        painter.setOpacity(kOffOpacity);

    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(bounds), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    }
    if (const QColor fill = backgroundColor(state); fill.isValid() && fill.alpha() > 0)
        painter.fillRect(bounds, fill);

    if (const QIcon background = backgroundImage(state); !background.isNull()) {
        QPixmap pixmap = background.pixmap(bounds.size(), devicePixelRatioF());
        if (pressed && m_type == Custom && !ownHighlight)
            pixmap = darkened(pixmap);
        painter.drawPixmap(bounds, pixmap); // stretched over the whole button
    }

    const QIcon icon = image(state);
    const QSize imageSize = naturalSize(icon, bounds.size());
    const QString shown = displayedTitle();
    const int textWidth = shown.isEmpty() ? 0 : WrappedText::lineWidth(shown, font());
    const int contentWidth = imageSize.width() + textWidth;
    int x = m_contentLeftInset >= 0 ? bounds.left() + m_contentLeftInset
                                    : bounds.left() + (bounds.width() - contentWidth) / 2;

    if (m_type == System && pressed && !ownHighlight)
        painter.setOpacity(0.2);
    if (!imageSize.isEmpty()) {
        QPixmap pixmap = icon.pixmap(imageSize, devicePixelRatioF());
        if (pressed && m_type == Custom && !ownHighlight)
            pixmap = darkened(pixmap);
        const QRect imageRect(x, bounds.top() + (bounds.height() - imageSize.height()) / 2, imageSize.width(),
                              imageSize.height());
        painter.drawPixmap(imageRect, pixmap);
        x += imageSize.width();
    }
    if (!shown.isEmpty()) {
        if (dimmed && m_type == System)
            painter.setOpacity(1);
        painter.setPen(titleColor(state));
        painter.setFont(font());
        painter.drawText(QRect(x, bounds.top(), textWidth, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         shown);
    }
}
