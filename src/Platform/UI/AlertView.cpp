/*
 * Builds and lays out the alert box inside this panel widget. build() makes a Surface holding a
 * scrolling text area and one Button per title, then relayout() places everything against the
 * widget's current height. The constructor puts the cancel title first and passes its index to the
 * panel: 0, or -1 without a cancel button. resizeEvent() re-places the box and
 * addButtonWithTitle() rebuilds it, so the box follows both window size and buttons added late.
 * The fade hooks animate the widget's opacity, and the alert is removed only after the fade-out
 * ends.
 */
#include "AlertView.h"

#include "Animation.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "ScrollView.h"

#include <QPointer>

#include <algorithm>

namespace {
constexpr int kBoxWidth = 270;
constexpr int kAlertButtonHeight = 44;
// Space kept free above and below the box, and around the texts inside it.
constexpr int kWindowMargin = 20;
constexpr int kTextTop = 19;
constexpr int kTextBottom = 19;
const QColor kButtonColor(0, 122, 255);
} // namespace

AlertView::AlertView(const QString &title, const QString &message, Completion completion,
                     const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : ModalButtonPanel(std::move(completion),
                       cancelButtonTitle.isNull() ? otherButtonTitles
                                                  : QStringList{cancelButtonTitle} + otherButtonTitles,
                       cancelButtonTitle.isNull() ? -1 : 0, Turn::WaitInLine),
      m_title(title), m_message(message)
{}

int AlertView::addButtonWithTitle(const QString &title)
{
    const int index = appendButtonTitle(title);
    // Before the box exists the title is only stored; afterwards the whole box is rebuilt so the
    // new button appears.
    if (m_box)
        build();
    return index;
}

QList<AlertView *> AlertView::visibleAlerts()
{
    return shownPanels<AlertView>();
}

QList<AlertView *> AlertView::queuedAlerts()
{
    return queuedPanels<AlertView>();
}

void AlertView::animateIn()
{
    // The fade starts from full transparency. Making the opacity target to 1.0 ends the faded-out
    // state at once, so the alert takes clicks from the start of the fade.
    Animation::setOpacity(this, 0.0);
    Animation::animate(kFadeMs, 0, Animation::EaseOut, {Animation::opacity(this, 1.0)});
}

void AlertView::build()
{
    // Deleting the old box also deletes its children (labels, scroll view and buttons), so
    // m_buttons must be emptied of pointers that no longer point anywhere.
    delete m_box;
    m_buttons.clear();
    auto *box = new Surface(7, this);
    m_box = box;
    // Title and message scroll together when they do not fit the window; the buttons stay below.
    m_texts = new ScrollView(box);
    m_texts->setObjectName(QStringLiteral("texts"));
    m_texts->setShowsHorizontalScrollIndicator(false);
    auto *titleLabel = new Label(m_title, m_texts->contentView());
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setFont(Font::bold(17));
    titleLabel->setNumberOfLines(0);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setTextColor(Qt::black);
    // An empty text is hidden, and relayout() skips hidden labels, so it takes no space.
    titleLabel->setVisible(!m_title.isEmpty());
    auto *messageLabel = new Label(m_message, m_texts->contentView());
    messageLabel->setObjectName(QStringLiteral("message"));
    messageLabel->setFont(Font::system(13));
    messageLabel->setNumberOfLines(0);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setTextColor(Qt::black);
    messageLabel->setVisible(!m_message.isEmpty());
    for (int i = 0; i < numberOfButtons(); ++i) {
        Button *button = makeButton(i, box);
        button->setTintColor(kButtonColor);
        // The cancel button is set apart by a bold font.
        button->setFont(i == cancelButtonIndex() ? Font::bold(17) : Font::system(17));
        m_buttons << button;
    }
    box->show();
    relayout();
}

void AlertView::relayout()
{
    if (!m_box)
        return;
    Surface *box = m_box;
    box->lines.clear();
    // Labels sit 16 px in from each side: 270 - 32 = 238 px of text width.
    const int inner = kBoxWidth - 32;
    int textHeight = 0;
    for (const char *name : {"title", "message"}) {
        auto *label = m_texts->contentView()->findChild<Label *>(QLatin1String(name));
        if (!label || label->isHidden())
            continue;
        // heightForWidth() may give 0 or less for a label without width-based height; the size
        // hint is then used instead.
        const int height =
            label->heightForWidth(inner) > 0 ? label->heightForWidth(inner) : label->sizeHint().height();
        // The 4 px gap goes only between the title and the message, never above the first text.
        if (textHeight > 0)
            textHeight += 4;
        m_texts->setContentFrame(label, QRectF(16, textHeight, inner, height));
        textHeight += height;
    }
    const int count = int(m_buttons.size());
    // Two buttons share one row. For example, three buttons take 132 px and two take 44.
    const int buttonsHeight = count == 2 ? kAlertButtonHeight : count * kAlertButtonHeight;
    // The box never grows past the window: the texts get what the buttons leave and scroll.
    const int room = std::max(0, height() - 2 * kWindowMargin - kTextTop - kTextBottom - buttonsHeight);
    // For example, with a window 400 high and one button, room = 400 - 40 - 38 - 44 = 278; a 350
    // px text then shows 278 px and scrolls.
    const int shown = std::min(textHeight, room);
    m_texts->setGeometry(0, kTextTop, kBoxWidth, shown);
    m_texts->setContentSize(QSizeF(kBoxWidth, textHeight));
    m_texts->setScrollEnabled(textHeight > shown);
    int y = kTextTop + shown + kTextBottom;
    if (count == 2) {
        // Side by side, the cancel button on the left.
        box->lines << QRect(0, y, kBoxWidth, 1) << QRect(kBoxWidth / 2, y, 1, kAlertButtonHeight);
        m_buttons[0]->setGeometry(0, y, kBoxWidth / 2, kAlertButtonHeight);
        m_buttons[1]->setGeometry(kBoxWidth / 2, y, kBoxWidth - kBoxWidth / 2, kAlertButtonHeight);
        y += kAlertButtonHeight;
    } else {
        // One under another, the cancel button last.
        QList<int> order;
        for (int i = 0; i < count; ++i) {
            if (i != cancelButtonIndex())
                order << i;
        }
        // Index -1 (no cancel button) adds nothing, so every button keeps its order.
        if (cancelButtonIndex() >= 0 && cancelButtonIndex() < count)
            order << cancelButtonIndex();
        for (int index : std::as_const(order)) {
            // Each button gets a one-pixel separator line along its top edge.
            box->lines << QRect(0, y, kBoxWidth, 1);
            m_buttons[index]->setGeometry(0, y, kBoxWidth, kAlertButtonHeight);
            y += kAlertButtonHeight;
        }
    }
    box->groups = {QRect(0, 0, kBoxWidth, y)};
    // The box is centred both ways; if it is taller than the widget, its top is clamped to 0.
    box->setGeometry((width() - kBoxWidth) / 2, std::max(0, (height() - y) / 2), kBoxWidth, y);
    box->update();
}

void AlertView::willClose()
{
    // Disabled buttons take no further taps while the alert fades out.
    for (Button *button : std::as_const(m_buttons))
        button->setEnabled(false);
}

void AlertView::animateOut()
{
    // The guard keeps the completion from touching an alert that was deleted before its fade
    // ended.
    QPointer<AlertView> self = this;
    Animation::animate(kFadeMs, 0, Animation::EaseIn, {Animation::opacity(this, 0.0)}, [self](bool) {
        if (self)
            self->removeAfterClosing();
    });
}

void AlertView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}
