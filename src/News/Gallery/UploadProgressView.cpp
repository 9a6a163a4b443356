/*
 * Builds the one shared upload card on a ProgressCardCover and drives it. showWithTitle keeps the
 * cancel handler, sets the title, resets the bar and covers the given view. setProgress passes
 * straight to the bar. The cancel button calls cancel, and hide drops the handler.
 */
#include "UploadProgressView.h"

#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/ProgressView.h"

namespace {
constexpr QSize kCardSize{250, 120};
constexpr qreal kCornerRadius = 6;
} // namespace

UploadProgressView *UploadProgressView::shareInstance()
{
    // Owned by the view it covers while shown; made again when that view took it along.
    static QPointer<UploadProgressView> shared;
    // The QPointer turns null once the view is deleted, so the next call makes a fresh one instead
    // of returning a dangling pointer.
    if (!shared)
        shared = new UploadProgressView;
    return shared;
}

UploadProgressView::UploadProgressView() : ProgressCardCover(kCardSize)
{
    setObjectName(QStringLiteral("UploadProgressView"));
    QWidget *card = bgView();

    m_titleLabel = new Label(card);
    m_titleLabel->setFontSize(16);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // The title spans the card less 10 on each side: x 10, width 250 - 20 = 230.
    m_titleLabel->setGeometry(10, 14, kCardSize.width() - 20, 22);

    m_progress = new ProgressView(card);
    m_progress->setProgressTintColor(QColor(40, 32, 73));
    m_progress->setGeometry(20, 50, kCardSize.width() - 40, ProgressView::kHeight);

    m_cancelBtn = new Button(Button::Custom, card);
    m_cancelBtn->setTitle(QStringLiteral("取消"));
    m_cancelBtn->setTitleColor(Qt::white);
    m_cancelBtn->setBackgroundColor(QColor(40, 32, 73));
    m_cancelBtn->setCornerRadius(kCornerRadius);
    // Centred on the card: 75 + 100 + 75 = 250.
    m_cancelBtn->setGeometry(75, 70, 100, 34);
    m_cancelBtn->setHandler([this] { cancel(); });
    // The view starts hidden and shows only when showWithTitle covers a view.
    QWidget::hide();
}

void UploadProgressView::showWithTitle(const QString &title, QWidget *view, CancelHandler cancelHandler)
{
    m_cancelHandler = std::move(cancelHandler);
    m_titleLabel->setText(title);
    // Not animated, so a former upload's bar jumps to 0 instead of sliding back down.
    m_progress->setProgress(0, false);
    cover(view);
}

void UploadProgressView::setProgress(qreal progress, bool animated)
{
    m_progress->setProgress(progress, animated);
}

void UploadProgressView::hide()
{
    // With the handler cleared, a cancel after hiding runs nothing.
    m_cancelHandler = {};
    QWidget::hide();
}

void UploadProgressView::cancel()
{
    // The handler may hide this view, which drops it: run a copy.
    const CancelHandler handler = m_cancelHandler;
    if (handler)
        handler(this);
}
