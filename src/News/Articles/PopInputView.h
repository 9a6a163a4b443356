#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class Button;
class JVPlaceholderTextView;
class Label;

// The card in which the reader types a comment: a title, cancel and send buttons and a text field
// whose placeholder names the minimum length. It is shown in the shared dimmed pop-up window
// (JVPopWindow), rising from the bottom edge of the screen into place above a keyboard that reports
// itself (with none, to the bottom of the screen). Send hands the text to the caller, which runs the
// request, disables and enables the send button meanwhile and hides the card after a success.
//
// Every way of closing (cancel, a tap on the dimmed area outside the card, Esc, the caller's hide())
// runs hide(): the cancel handler once, then the card leaves the window, which fades out. A hidden card is
// deleted later; callers keep it in a QPointer. Ctrl+Return sends, as the send button does.
class PopInputView : public QWidget
{
    Q_OBJECT
public:
    using CancelHandler = std::function<void(PopInputView *)>;
    using SendHandler = std::function<void(const QString &text)>;

    static constexpr int kDefaultMinLength = 2;
    static constexpr int kHeight = 180;
    static constexpr int kRiseMs = 250;

    explicit PopInputView(QWidget *parent = nullptr);
    ~PopInputView() override;

    // Shows the card with the title, the minimum text length (chineseTextLength) and an initial text.
    // The send button stays disabled until the text is edited to the minimum length.
    void showWithTitle(const QString &title, int minLength, const QString &contentText,
                       CancelHandler cancelHandler, SendHandler sendHandler);
    void showWithTitle(const QString &title, int minLength, CancelHandler cancelHandler,
                       SendHandler sendHandler);
    // Minimum length 2, no initial text.
    void showWithTitle(const QString &title, CancelHandler cancelHandler, SendHandler sendHandler);
    // Closes the card (see above); nothing when it is not shown. Named after the pop-up call: it hides
    // QWidget::hide() on purpose.
    void hide();
    // From show until hide.
    bool isShown() const { return m_shown; }

    Button *sendButton() const { return m_sendButton; }
    Button *cancelButton() const { return m_cancelButton; }
    Label *titleLabel() const { return m_titleLabel; }
    JVPlaceholderTextView *contentTextView() const { return m_contentTextView; }
    int minLength() const { return m_minLength; }

    // While a post of the text runs, send is disabled and pressing it sends nothing, whatever is typed
    // meanwhile; afterwards send follows the text again.
    void setPosting(bool posting);
    bool isPosting() const { return m_posting; }

    void onCancelButtonPressed();
    // Runs the send handler, unless a post runs or the text is too short.
    void onSendButtonPressed();
    // After every edit: send is enabled exactly when the text is at least minLength long (and no post
    // runs).
    void textViewDidChange();
    // Places the card on top of a keyboard of that frame (in screen points), animated over `durationMs`.
    void keyboardWillShowWithFrame(const QRectF &keyboard, int durationMs);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCard();

    Label *m_titleLabel = nullptr;
    Button *m_cancelButton = nullptr;
    Button *m_sendButton = nullptr;
    JVPlaceholderTextView *m_contentTextView = nullptr;
    int m_minLength = kDefaultMinLength;
    CancelHandler m_cancelHandler;
    SendHandler m_sendHandler;
    bool m_shown = false;
    bool m_posting = false;
    QMetaObject::Connection m_windowTap;
};
