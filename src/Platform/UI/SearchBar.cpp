#include "SearchBar.h"

#include "UI/Button.h"
#include "UI/Window.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {
constexpr int kBarMargin = 6;
constexpr int kCancelWidth = 50;
} // namespace

SearchBar::SearchBar(QWidget *parent)
    : QWidget(parent), m_field(new TextField(this)), m_cancel(new Button(this))
{
    m_field->setFontSize(14);
    m_field->setFrame(false);
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    m_cancel->setTitle(QStringLiteral("取消"));
    m_cancel->setTitleColor(QColor(40, 32, 73));
    m_cancel->hide();
    m_cancel->setHandler([this] {
        if (cancelButtonClicked)
            cancelButtonClicked();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (searchButtonClicked)
            searchButtonClicked();
    });
    resize(320, 44);
}

QString SearchBar::text() const
{
    return m_field->text();
}

void SearchBar::setText(const QString &text)
{
    m_field->setText(text);
}

QString SearchBar::placeholder() const
{
    return m_field->placeholderText();
}

void SearchBar::setPlaceholder(const QString &placeholder)
{
    m_field->setPlaceholderText(placeholder);
}

void SearchBar::setShowsCancelButton(bool shows, bool)
{
    m_showsCancel = shows;
    m_cancel->setVisible(shows);
    layoutParts();
}

void SearchBar::setBarTintColor(const QColor &color)
{
    m_barTint = color;
    update();
}

void SearchBar::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

bool SearchBar::becomeFirstResponder()
{
    if (!beginEditing())
        return false;
    m_dropWaitingFocus = false;
    // The bar may be on a screen that is still sliding in.
    Window::focusWhenInPlace(m_field);
    return true;
}

void SearchBar::endEditing()
{
    m_dropWaitingFocus = m_editing && !m_field->hasFocus();
    m_editing = false;
    m_field->clearFocus();
}

bool SearchBar::isEditing() const
{
    return m_field->hasFocus();
}

bool SearchBar::beginEditing()
{
    if (m_editing)
        return true;
    if (shouldBeginEditing && !shouldBeginEditing())
        return false;
    m_editing = true;
    return true;
}

bool SearchBar::eventFilter(QObject *watched, QEvent *event)
{
    // Editing starts when the field takes the focus (a press gives it the focus before the press
    // itself arrives, Tab gives it without one); the owner may refuse it. It ends when the field loses
    // the focus or with endEditing().
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // The focus that becomeFirstResponder() waited for arrives after endEditing(): it starts
            // nothing.
            if (reason == Qt::OtherFocusReason && std::exchange(m_dropWaitingFocus, false)) {
                m_field->clearFocus();
            } else if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                       reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
                if (!beginEditing())
                    m_field->clearFocus();
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            if (!beginEditing()) {
                m_field->clearFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // (A field hidden for a moment, as a bar moves its title view, gets the focus back.)
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                m_field->isVisible())
                m_editing = false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void SearchBar::layoutParts()
{
    const int cancel = m_showsCancel ? kCancelWidth : 0;
    const int fieldHeight = qMin(height() - 2 * kBarMargin, 30);
    m_field->setGeometry(kBarMargin + 4, (height() - fieldHeight) / 2, width() - 2 * kBarMargin - 8 - cancel,
                         fieldHeight);
    m_cancel->setGeometry(width() - kCancelWidth, 0, kCancelWidth, height());
}

void SearchBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(outline, m_barTint);
    // The field's rounded white box.
    const QRectF box = QRectF(m_field->geometry()).adjusted(-4, 0, 4, 0);
    QPainterPath field;
    field.addRoundedRect(box, 5, 5);
    painter.fillPath(field, Qt::white);
}
