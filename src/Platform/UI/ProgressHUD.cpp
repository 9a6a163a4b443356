/*
 * Builds an overlay that covers the whole view, draws a dark rounded box holding a spinner, a
 * wrapped label or both, and removes itself after it fades out. The static helpers find HUDs by
 * scanning the view's children for ProgressHUD instances whose m_hiding is still false, so a HUD
 * drops out of those lookups as soon as its hide begins, before it is deleted. Every change of
 * mode, text or size goes through relayout, which measures the content, centres m_box and places
 * the children; paintEvent only fills m_box. Hiding runs through hide, which a Scheduler timer can
 * delay, and then done, which hides the widget, emits wasHidden and schedules deletion.
 */
#include "ProgressHUD.h"

#include "ActivityIndicator.h"
#include "Animation.h"
#include "Font.h"
#include "Label.h"
#include "WrappedText.h"

#include "Foundation/Scheduler.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Padding inside the box around its content; relayout also keeps the text 2 * kMargin from each
// side of the view, so the wrap width is width() - 4 * kMargin.
constexpr int kMargin = 20;
// Gap between the spinner and the label when both are shown.
constexpr int kSpacing = 4;
} // namespace

ProgressHUD::ProgressHUD(QWidget *view) : QWidget(view)
{
    m_spinner = new ActivityIndicator(ActivityIndicator::WhiteLarge, this);
    m_spinner->setHidesWhenStopped(true);
    m_label = new Label(this);
    m_label->setFont(Font::bold(16));
    m_label->setTextColor(Qt::white);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setNumberOfLines(kMaxTextLines);
    // Placed by relayout() only: a label shown before it was ever sized would size itself to its size
    // hint, which lays the whole text out.
    m_label->resize(0, 0);
    m_label->hide();
    // Covers the whole view and follows its resizes through eventFilter; with no view the HUD
    // keeps its default geometry.
    if (view) {
        setGeometry(view->rect());
        view->installEventFilter(this);
    }
    QWidget::hide();
    // Starts the spinner and runs the first relayout, which reads m_spinner and m_label, so it has
    // to come after both are created.
    setMode(Indeterminate);
}

ProgressHUD::~ProgressHUD()
{
    // Drops any delayed hide that is still pending along with the HUD.
    Scheduler::cancel(m_hideTimer);
}

ProgressHUD *ProgressHUD::showHUDAddedTo(QWidget *view, bool animated)
{
    auto *hud = new ProgressHUD(view);
    hud->show(animated);
    return hud;
}

QList<ProgressHUD *> ProgressHUD::HUDsForView(QWidget *view)
{
    QList<ProgressHUD *> result;
    if (!view)
        return result;
    for (QObject *child : view->children()) {
        auto *hud = qobject_cast<ProgressHUD *>(child);
        // A HUD whose hide has begun stays a child until deleteLater runs, but it is left out so
        // callers only get HUDs that can still be hidden.
        if (hud && !hud->m_hiding)
            result << hud;
    }
    return result;
}

ProgressHUD *ProgressHUD::HUDForView(QWidget *view)
{
    const QList<ProgressHUD *> huds = HUDsForView(view);
    return huds.isEmpty() ? nullptr : huds.last();
}

bool ProgressHUD::hideHUDForView(QWidget *view, bool animated)
{
    ProgressHUD *hud = HUDForView(view);
    if (!hud)
        return false;
    hud->hide(animated);
    return true;
}

int ProgressHUD::hideAllHUDsForView(QWidget *view, bool animated)
{
    const QList<ProgressHUD *> huds = HUDsForView(view);
    for (ProgressHUD *hud : huds)
        hud->hide(animated);
    // Counts only the HUDs that were not already hiding, since HUDsForView filtered out the
    // others.
    return int(huds.size());
}

void ProgressHUD::setMode(Mode mode)
{
    m_mode = mode;
    // The spinner hides itself when stopped, so Text mode shows no spinner and relayout leaves no
    // room for one.
    if (mode == Indeterminate)
        m_spinner->startAnimating();
    else
        m_spinner->stopAnimating();
    relayout();
}

QString ProgressHUD::text() const
{
    return m_label->text();
}

void ProgressHUD::setText(const QString &text)
{
    m_label->setText(text);
    // An empty text hides the label, and relayout then reserves neither space nor spacing for it.
    m_label->setVisible(!text.isEmpty());
    relayout();
}

void ProgressHUD::show(bool animated)
{
    // A HUD that has begun hiding is on its way to deletion and cannot be shown again.
    if (m_hiding)
        return;
    raise();
    QWidget::show();
    if (animated) {
        // Set to fully transparent first so the fade always starts from 0.
        Animation::setOpacity(this, 0.0);
        m_fade = Animation::animate(kFadeMs, 0, Animation::EaseInOut, {Animation::opacity(this, 1.0)});
    }
}

void ProgressHUD::hide(bool animated)
{
    // Any hide, immediate or not, cancels a pending delayed hide, so that timer cannot fire later
    // into a HUD that is already hiding.
    Scheduler::cancel(m_hideTimer);
    m_hideTimer = 0;
    if (m_hiding)
        return;
    m_hiding = true;
    // With no animation, or a HUD that was never shown, there is nothing to fade: done() runs at
    // once.
    if (!animated || isHidden()) {
        done();
        return;
    }
    // The fade's completion may run after the HUD was deleted another way; the QPointer makes that
    // call a no-op.
    QPointer<ProgressHUD> self = this;
    m_fade =
        Animation::animate(kFadeMs, 0, Animation::EaseInOut, {Animation::opacity(this, 0.0)}, [self](bool) {
            if (self)
                self->done();
        });
}

void ProgressHUD::hide(bool animated, qint64 delayMs)
{
    Scheduler::cancel(m_hideTimer);
    // Replaces any earlier delay; when it fires, the normal hide(animated) path runs.
    m_hideTimer = Scheduler::after(
        delayMs, [this, animated] { hide(animated); }, this);
}

void ProgressHUD::done()
{
    // Hidden first so it vanishes at once; deleteLater keeps the object alive for the receivers of
    // wasHidden.
    QWidget::hide();
    emit wasHidden();
    deleteLater();
}

QRect ProgressHUD::boxRect() const
{
    return m_box;
}

// Example: three wrapped lines of natural widths 80, 120 and 95 px within maxWidth 200 give width
// 120 and the label's height for 3 lines; if text is left after the fourth line, the width becomes
// the full 200, since the last line is elided at the width.
QSize ProgressHUD::textSize(int maxWidth) const
{
    // The lines the label shows (at most kMaxTextLines of them, the last cut off with "…" when text is
    // left over): only those are laid out, however long the message.
    const auto layout = WrappedText::wrap(m_label->text(), m_label->font(), maxWidth, kMaxTextLines);
    // Caps the count in case wrap returns more lines than the limit.
    const qsizetype count = std::min<qsizetype>(kMaxTextLines, layout->lines().size());
    qreal widest = 0;
    for (qsizetype i = 0; i < count; ++i)
        widest = std::max(widest, layout->lines().at(i).naturalWidth);
    if (count > 0 && layout->hasTextAfter(count - 1))
        widest = maxWidth; // the last line is cut off at the width
    return QSize(std::min(maxWidth, int(std::ceil(widest))),
                 count > 0 ? m_label->heightForLines(int(count)) : 0);
}

void ProgressHUD::relayout()
{
    QSize content;
    if (m_mode == Indeterminate)
        content = m_spinner->size();
    QSize text;
    if (!m_label->isHidden()) {
        // The wrap width is never below 40 px, so a tiny view still gets text. Example: a 400 px
        // wide view wraps at 400 - 80 = 320.
        text = textSize(std::max(40, width() - 4 * kMargin));
        // Stacks the spinner above the text: the width is the wider of the two, and kSpacing is
        // added only when a spinner takes height.
        content = QSize(std::max(content.width(), text.width()),
                        content.height() + (content.height() > 0 ? kSpacing : 0) + text.height());
    }
    // Example: content of 100x40 in a 400x300 HUD gives a 140x80 box at (130, 110).
    const QSize boxSize = content + QSize(2 * kMargin, 2 * kMargin);
    m_box = QRect((width() - boxSize.width()) / 2, (height() - boxSize.height()) / 2, boxSize.width(),
                  boxSize.height());
    int top = m_box.top() + kMargin;
    if (m_mode == Indeterminate) {
        // QRect::center() uses right() = left + width - 1, so for the box at 130 with width 140 it
        // gives 199 instead of 200; the +1 puts the spinner on the true middle.
        m_spinner->move(m_box.center().x() + 1 - m_spinner->width() / 2, top);
        top += m_spinner->height() + kSpacing;
    }
    if (!m_label->isHidden())
        m_label->setGeometry(m_box.left() + kMargin, top, m_box.width() - 2 * kMargin, text.height());
    update();
}

void ProgressHUD::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resizes, including those eventFilter makes to follow the view, re-centre the box and re-wrap
    // the text.
    relayout();
}

bool ProgressHUD::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps covering the view when it is resized; the resize that follows triggers relayout.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ProgressHUD::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Black at 204/255, about 80% opacity.
    painter.setBrush(QColor(0, 0, 0, 204));
    painter.drawRoundedRect(boxRect(), 10, 10);
}

// Accepting presses, releases and wheel turns keeps them from reaching the widgets under the HUD.
void ProgressHUD::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void ProgressHUD::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ProgressHUD::wheelEvent(QWheelEvent *event)
{
    event->accept();
}
