/*
 * Builds a bottom card with a title, cancel and send buttons and a placeholder text field, moves
 * it into the shared pop-up window on show and slides it up by the reported keyboard height.
 * showWithTitle stores the handlers and the minimum length, hooks the window's tap and the submit
 * key, then animates the card into place. textViewDidChange and setPosting together decide whether
 * send is enabled. hide runs the cancel handler, then detaches the card and schedules its
 * deletion. m_shown blocks a second show and makes the keyboard reaction and the deferred focus do
 * nothing after hide.
 */
#include "PopInputView.h"

#include "Common/JVPlaceholderTextView.h"
#include "Common/JVPopWindow.h"
#include "Common/NSString+MD5.h"
#include "Foundation/Scheduler.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/KeyCommands.h"
#include "UI/Label.h"
#include "UI/Window.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kTint(40, 32, 73);
// Height of the top row that holds the buttons and title; the text view starts directly below it.
constexpr int kBarHeight = 44;
} // namespace

PopInputView::PopInputView(QWidget *parent) : QWidget(parent)
{
    // QWidget::hide is called directly because this class's hide() returns early while m_shown is
    // false and would do nothing here.
    QWidget::hide();
    m_titleLabel = new Label(this);
    m_titleLabel->setFontSize(17, QFont::Bold);
    m_titleLabel->setTextColor(kTint);
    m_titleLabel->setAlignment(Qt::AlignCenter);

    m_cancelButton = new Button(Button::System, this);
    m_cancelButton->setTitle(QStringLiteral("取消"));
    m_cancelButton->setTintColor(kTint);
    m_cancelButton->setHandler([this] { onCancelButtonPressed(); });

    m_sendButton = new Button(Button::System, this);
    m_sendButton->setTitle(QStringLiteral("发送"));
    m_sendButton->setTintColor(kTint);
    m_sendButton->setHandler([this] { onSendButtonPressed(); });
    // Send starts disabled; only textViewDidChange turns it on.
    m_sendButton->setEnabled(false);

    m_contentTextView = new JVPlaceholderTextView(this);
    m_contentTextView->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid rgb(190, 190, 190); }"));
    connect(m_contentTextView, &TextView::didChange, this, &PopInputView::textViewDidChange);

    // A keyboard that reports itself lifts the card above it.
    if (QInputMethod *input = QGuiApplication::inputMethod()) {
        // The connection has this as its context, so it ends with the card. Keyboard changes
        // before show or after hide are dropped by the m_shown check.
        connect(input, &QInputMethod::keyboardRectangleChanged, this, [this, input] {
            if (m_shown)
                keyboardWillShowWithFrame(input->keyboardRectangle(), kRiseMs);
        });
    }
    // Full screen width by kHeight; layoutCard places the children for that size.
    resize(Window::screenSize().width(), kHeight);
    layoutCard();
}

PopInputView::~PopInputView() = default;

void PopInputView::showWithTitle(const QString &title, int minLength, const QString &contentText,
                                 CancelHandler cancelHandler, SendHandler sendHandler)
{
    // A second show while shown is ignored, so the first caller's handlers stay in place.
    if (m_shown)
        return;
    m_shown = true;
    m_titleLabel->setText(title);
    m_minLength = minLength;
    m_cancelHandler = std::move(cancelHandler);
    m_sendHandler = std::move(sendHandler);
    m_contentTextView->setText(contentText);

    JVPopWindow *window = JVPopWindow::sharedWindow();
    // The window is shown first; the card is then reparented into it further down.
    window->show();
    // Taps on the dimmed area close this card (the connection goes with the card or its hide()).
    m_windowTap = connect(window, &OverlayWindow::tapped, this, [this] { hide(); });
    // Ctrl+Return sends, as the send button does.
    KeyCommands::setSubmitAction(this, [this] { onSendButtonPressed(); });

    const QSize screen = Window::screenSize();
    setParent(window);
    // The card starts just below the bottom edge so it can rise. Example: a 375×667 screen gives
    // (0, 667, 375, 180), and the rise with no keyboard ends at y = 487.
    setGeometry(0, screen.height(), screen.width(), kHeight);
    m_contentTextView->updatePlaceholderText(QStringLiteral("不少于%1个字").arg(m_minLength));
    QWidget::show();
    // Raised so it lies above the window's other children.
    raise();
    keyboardWillShowWithFrame(
        QGuiApplication::inputMethod() ? QGuiApplication::inputMethod()->keyboardRectangle() : QRectF(),
        kRiseMs);
    // The card may have been deleted or hidden before the deferred call runs; the QPointer and
    // m_shown together skip the focus in both cases.
    QPointer<PopInputView> self = this;
    Scheduler::async(
        [self] {
            if (self && self->m_shown)
                Window::focusWhenInPlace(self->m_contentTextView);
        },
        this);
}

void PopInputView::showWithTitle(const QString &title, int minLength, CancelHandler cancelHandler,
                                 SendHandler sendHandler)
{
    showWithTitle(title, minLength, QString(), std::move(cancelHandler), std::move(sendHandler));
}

void PopInputView::showWithTitle(const QString &title, CancelHandler cancelHandler, SendHandler sendHandler)
{
    // Uses kDefaultMinLength and no initial text.
    showWithTitle(title, kDefaultMinLength, QString(), std::move(cancelHandler), std::move(sendHandler));
}

void PopInputView::hide()
{
    // Returning when not shown keeps the cancel handler from running twice.
    if (!m_shown)
        return;
    m_shown = false;
    // The handler is moved out and both members are cleared before it runs, so a hide or show
    // called from inside the handler finds clean state.
    CancelHandler cancel = std::move(m_cancelHandler);
    m_cancelHandler = {};
    m_sendHandler = {};
    QPointer<PopInputView> self = this;
    if (cancel)
        cancel(this);
    // The cancel handler may delete the card outright; the QPointer detects this, and no member is
    // touched afterwards.
    if (!self)
        return;
    disconnect(m_windowTap);
    // Stops a rise still in progress so it cannot move a card that is being removed.
    Animation::stopAll(this);
    QWidget::hide();
    // Detached from the pop-up window before deletion, and the shared window is hidden last.
    setParent(nullptr);
    deleteLater();
    JVPopWindow::sharedWindow()->hide();
}

void PopInputView::onCancelButtonPressed()
{
    // hide() runs the cancel handler, once.
    hide();
}

void PopInputView::setPosting(bool posting)
{
    m_posting = posting;
    textViewDidChange();
}

void PopInputView::onSendButtonPressed()
{
    // This check also covers Ctrl+Return, which calls here without going through the button's
    // enabled state.
    if (m_posting || !m_sendButton->isEnabled())
        return;
    if (m_sendHandler) {
        // Calling the copy keeps the function alive while it runs, even if hide() resets
        // m_sendHandler meanwhile.
        const SendHandler send = m_sendHandler; // the handler may hide the card
        send(m_contentTextView->text());
    }
}

void PopInputView::textViewDidChange()
{
    // Example: with minLength 2, a text whose chineseTextLength is 1 leaves send disabled, and 2
    // enables it unless a post is running.
    m_sendButton->setEnabled(!m_posting && Text::chineseTextLength(m_contentTextView->text()) >= m_minLength);
}

void PopInputView::keyboardWillShowWithFrame(const QRectF &keyboard, int durationMs)
{
    if (!m_shown)
        return;
    const QSize screen = Window::screenSize();
    // An invalid frame counts as no keyboard, height 0.
    const int keyboardHeight = keyboard.isValid() ? int(keyboard.height()) : 0;
    // Example: a 667-high screen, the 180-high card and a 260-high keyboard give a target y of
    // 227.
    const QPoint to(0, screen.height() - height() - keyboardHeight);
    Animation::animate(durationMs, 0, Animation::EaseOut, {Animation::pos(this, to)}, {}, this);
}

void PopInputView::mousePressEvent(QMouseEvent *event)
{
    // Taps on the card itself are not taps outside it.
    event->accept();
}

void PopInputView::mouseReleaseEvent(QMouseEvent *event)
{
    // The release is accepted as well, so neither half of a click on the card reaches the window
    // underneath.
    event->accept();
}

void PopInputView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(246, 246, 246));
}

void PopInputView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every resize lays the children out again.
    layoutCard();
}

void PopInputView::layoutCard()
{
    const int w = width();
    // Cancel sits 8 from the left edge and send ends 8 from the right (w − 68 + 60). The title
    // fills the space between them: at w = 375 it is 231 wide. The text view keeps a 10 inset at
    // the sides and bottom: 355 × 126 for a 180-high card.
    m_cancelButton->setGeometry(8, 0, 60, kBarHeight);
    m_sendButton->setGeometry(w - 68, 0, 60, kBarHeight);
    m_titleLabel->setGeometry(72, 0, std::max(0, w - 144), kBarHeight);
    m_contentTextView->setGeometry(10, kBarHeight, std::max(0, w - 20), height() - kBarHeight - 10);
}
