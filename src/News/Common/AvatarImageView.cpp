/*
 * A round avatar view whose corner radius follows its width, and which passes taps to a handler
 * that can be replaced.
 */
#include "AvatarImageView.h"

#include "Common/TapGestureRecognizer.h"

#include <QResizeEvent>

namespace {
constexpr qreal kBorderWidth = 2;
const QColor kBorderColor(230, 230, 230);
} // namespace

AvatarImageView::AvatarImageView(QWidget *parent) : ImageView(parent)
{
    // Uses the width at construction; resizeEvent recomputes it, so a view resized to 40 wide gets
    // radius 20.
    setCornerRadius(width() / 2.0);
    setBorder(kBorderWidth, kBorderColor);
    setContentMode(ScaleAspectFill);
}

void AvatarImageView::setTapHandler(TapHandler handler)
{
    m_tapHandler = std::move(handler);
    // The recognizer is made only once, so repeated setTapHandler calls do not stack recognizers.
    if (!m_recognizer)
        m_recognizer = new TapGestureRecognizer(
            this, [this](TapGestureRecognizer *recognizer) { tapHandler(recognizer); });
}

void AvatarImageView::tapHandler(TapGestureRecognizer *)
{
    if (!m_tapHandler)
        return;
    const TapHandler handler = m_tapHandler; // the handler may replace itself
    handler(this);
}

void AvatarImageView::resizeEvent(QResizeEvent *event)
{
    ImageView::resizeEvent(event);
    setCornerRadius(width() / 2.0);
}
