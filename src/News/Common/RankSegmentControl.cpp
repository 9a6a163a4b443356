/*
 * Draws a grey strip of equal-width buttons, with an image of a tint-coloured pointed tab under
 * the selected one. Each button's tag is kTagBase plus its index, and buttonAction turns the tag
 * back into an index. Taps and setSelectedIndex both go through select, which updates the buttons,
 * tells the delegate and slides the tab over 200 ms. The first segment starts selected without the
 * delegate being told.
 */
#include "RankSegmentControl.h"

#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/ViewTag.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

RankSegmentControl::RankSegmentControl(const QRectF &frame, const QStringList &items, const QColor &tintColor,
                                       QWidget *parent)
    : QWidget(parent), m_items(items), m_tintColor(tintColor)
{
    setGeometry(frame.toRect());
    if (items.isEmpty())
        return;
    // Example: a 300-wide frame with three items gives segments 100 wide and a tab image 100 wide
    // by the frame height plus 10.
    const qreal segment = frame.width() / items.size();
    // The pointed tab reaches 10 below the strip: it lies in the parent's area, so the strip is made
    // 10 taller and paints its background only over the strip itself.
    resize(width(), height() + 10);
    m_indicatorImage = indicatorImageWithBackgroundColor(tintColor, QSizeF(segment, frame.height()));
    m_indicator = new ImageView(QPixmap::fromImage(m_indicatorImage), this);
    m_indicator->setContentMode(ImageView::Center);
    m_indicator->setGeometry(QRectF(0, 0, segment, frame.height() + 10).toRect());
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new Button(Button::Custom, this);
        ViewTag::set(button, kTagBase + i);
        button->setGeometry(QRectF(i * segment, 0, segment, frame.height()).toRect());
        button->setTitle(items.at(i));
        button->setFont(Font::system(15));
        button->setTitleColor(Qt::black);
        button->setTitleColor(Qt::white, Button::Selected);
        button->setSelected(i == 0);
        // The selected button is disabled so that tapping it again cannot reselect it; select
        // keeps the selected and enabled states paired this way.
        button->setEnabled(i != 0);
        QPointer<Button> guard(button);
        button->setHandler([this, guard] {
            if (guard)
                buttonAction(guard);
        });
        m_buttons.append(button);
    }
}

QImage RankSegmentControl::indicatorImageWithBackgroundColor(const QColor &color, const QSizeF &size)
{
    // The image is drawn at the device pixel ratio and tagged with it, so it paints at logical
    // size s by h+10; with no application object the ratio is 1.
    const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
    const qreal s = size.width();
    const qreal h = size.height();
    const QSize pixels = (QSizeF(s, h + 10) * scale).toSize();
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.moveTo(0, 0);
    outline.lineTo(s, 0);
    outline.lineTo(s, h);
    outline.lineTo(s / 2 + 10, h);
    outline.lineTo(s / 2, h + 10);
    outline.lineTo(s / 2 - 10, h);
    outline.lineTo(0, h);
    outline.closeSubpath();
    painter.fillPath(outline, color);
    return image;
}

void RankSegmentControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // When there are items, the bottom 10 is left unpainted so the tab's point shows over the
    // parent below the strip.
    painter.fillRect(QRect(0, 0, width(), height() - (m_items.isEmpty() ? 0 : 10)), QColor(236, 236, 236));
}

void RankSegmentControl::buttonAction(Button *button)
{
    const int index = ViewTag::get(button) - kTagBase;
    if (index < 0 || index >= m_buttons.size())
        return;
    select(index);
}

void RankSegmentControl::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    select(index);
}

void RankSegmentControl::select(int index)
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons.at(i)->setSelected(i == index);
        m_buttons.at(i)->setEnabled(i != index);
    }
    if (m_delegate)
        m_delegate->onSelectedIndex(index, this);
    // The segment width comes from the current widget width; for example, 300 wide with three
    // buttons moves the tab to x 200 for index 2.
    const qreal segment = qreal(width()) / m_buttons.size();
    Animation::animate(200, 0, Animation::EaseInOut,
                       {Animation::pos(m_indicator, QPointF(index * segment, 0).toPoint())}, {}, this);
}
