#include "ProgressHUD.h"

#include "ActivityIndicator.h"
#include "Animation.h"
#include "Font.h"
#include "Label.h"

#include "Foundation/Scheduler.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kMargin = 20;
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
    m_label->setNumberOfLines(0);
    m_label->hide();
    if (view) {
        setGeometry(view->rect());
        view->installEventFilter(this);
    }
    QWidget::hide();
    setMode(Indeterminate);
}

ProgressHUD::~ProgressHUD()
{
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
    return int(huds.size());
}

void ProgressHUD::setMode(Mode mode)
{
    m_mode = mode;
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
    m_label->setVisible(!text.isEmpty());
    relayout();
}

void ProgressHUD::show(bool animated)
{
    if (m_hiding)
        return;
    raise();
    QWidget::show();
    if (animated) {
        Animation::setOpacity(this, 0.0);
        m_fade = Animation::animate(kFadeMs, 0, Animation::EaseInOut, {Animation::opacity(this, 1.0)});
    }
}

void ProgressHUD::hide(bool animated)
{
    Scheduler::cancel(m_hideTimer);
    m_hideTimer = 0;
    if (m_hiding)
        return;
    m_hiding = true;
    if (!animated || isHidden()) {
        done();
        return;
    }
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
    m_hideTimer = Scheduler::after(
        delayMs, [this, animated] { hide(animated); }, this);
}

void ProgressHUD::done()
{
    QWidget::hide();
    emit wasHidden();
    deleteLater();
}

QRect ProgressHUD::boxRect() const
{
    QSize content;
    if (m_mode == Indeterminate)
        content = m_spinner->size();
    if (!m_label->isHidden()) {
        const int maxWidth = std::max(40, width() - 4 * kMargin);
        const QSize text = m_label->fontMetrics()
                               .boundingRect(QRect(0, 0, maxWidth, 10000), Qt::TextWordWrap, m_label->text())
                               .size();
        content = QSize(std::max(content.width(), text.width()),
                        content.height() + (content.height() > 0 ? kSpacing : 0) + text.height());
    }
    const QSize box = content + QSize(2 * kMargin, 2 * kMargin);
    return QRect((width() - box.width()) / 2, (height() - box.height()) / 2, box.width(), box.height());
}

void ProgressHUD::relayout()
{
    const QRect box = boxRect();
    int top = box.top() + kMargin;
    if (m_mode == Indeterminate) {
        m_spinner->move(box.center().x() + 1 - m_spinner->width() / 2, top);
        top += m_spinner->height() + kSpacing;
    }
    if (!m_label->isHidden())
        m_label->setGeometry(box.left() + kMargin, top, box.width() - 2 * kMargin,
                             box.bottom() - kMargin - top + 1);
    update();
}

void ProgressHUD::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool ProgressHUD::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ProgressHUD::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 204));
    painter.drawRoundedRect(boxRect(), 10, 10);
}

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
