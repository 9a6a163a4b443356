/*
 * Runs the one shared progress card for album save runs, built on ProgressCardCover. The
 * constructor lays out a title, a bar and a progress text on a 240x110 card and starts hidden.
 * showWithTitle() resets the card and covers a view, the setters update it, and hide() detaches
 * it. The mouse handlers keep taps from reaching the covered view.
 */
#include "SaveImagesProgressView.h"

#include "UI/Font.h"
#include "UI/Label.h"
#include "UI/ProgressView.h"

#include <QMouseEvent>
#include <QPointer>

namespace {
constexpr int kCardWidth = 240;
constexpr int kCardHeight = 110;
} // namespace

SaveImagesProgressView *SaveImagesProgressView::shareInstance()
{
    // The card lives as long as the view it covers; a card deleted with that view is made again.
    static QPointer<SaveImagesProgressView> card;
    if (!card)
        card = new SaveImagesProgressView;
    return card;
}

SaveImagesProgressView::SaveImagesProgressView() : ProgressCardCover(QSize(kCardWidth, kCardHeight))
{
    QWidget *card = bgView();
    m_titleLabel = new Label(card);
    m_titleLabel->setFont(Font::bold(17));
    m_titleLabel->setTextColor(QColor(40, 32, 73));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // Card layout from the top: the title at 14, the bar at 54, the progress text at 70. Labels
    // are inset 10 points from each side and the bar 20.
    m_titleLabel->setGeometry(10, 14, kCardWidth - 20, 24);
    m_uploadProgressView = new ProgressView(card);
    m_uploadProgressView->setProgressTintColor(QColor(255, 127, 2));
    m_uploadProgressView->setGeometry(20, 54, kCardWidth - 40, ProgressView::kHeight);
    m_progressTitleLabel = new Label(card);
    m_progressTitleLabel->setFont(Font::system(14));
    m_progressTitleLabel->setTextColor(QColor(102, 102, 102));
    m_progressTitleLabel->setAlignment(Qt::AlignCenter);
    m_progressTitleLabel->setGeometry(10, 70, kCardWidth - 20, 24);
    // The card stays hidden until showWithTitle(). The base hide is called because there is no
    // parent to detach yet.
    QWidget::hide();
}

void SaveImagesProgressView::showWithTitle(const QString &title, QWidget *view)
{
    // A null view shows nothing, whereas cover() would still show the card.
    if (!view)
        return;
    m_titleLabel->setText(title);
    // The previous run's text and progress are cleared before the card is shown.
    m_progressTitleLabel->setText(QString());
    setProgress(0, false);
    cover(view);
}

void SaveImagesProgressView::setProgress(qreal progress, bool animated)
{
    m_uploadProgressView->setProgress(progress, animated);
}

void SaveImagesProgressView::setProgressTitle(const QString &title)
{
    m_progressTitleLabel->setText(title);
}

void SaveImagesProgressView::hide()
{
    QWidget::hide();
    // Detaching makes isShown() false and keeps the card from being deleted along with the view it
    // covered.
    setParent(nullptr);
}

bool SaveImagesProgressView::isShown() const
{
    // The card must both be attached to a view and visible to count as shown.
    return parentWidget() && isVisible();
}

// While it is up, the card takes every tap: nothing beneath it changes during a save run.
void SaveImagesProgressView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void SaveImagesProgressView::mouseReleaseEvent(QMouseEvent *event)
{
    // The release is accepted as well, so the covered view receives neither half of a tap.
    event->accept();
}
