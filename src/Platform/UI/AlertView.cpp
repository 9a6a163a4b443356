#include "AlertView.h"

#include "Animation.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"

#include <QPointer>

namespace {
constexpr int kBoxWidth = 270;
constexpr int kButtonHeight = 44;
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
    Animation::setOpacity(this, 0.0);
    Animation::animate(kFadeMs, 0, Animation::EaseOut, {Animation::opacity(this, 1.0)});
}

void AlertView::build()
{
    delete m_box;
    m_buttons.clear();
    auto *box = new Surface(7, this);
    m_box = box;
    auto *titleLabel = new Label(m_title, box);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setFont(Font::bold(17));
    titleLabel->setNumberOfLines(0);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setTextColor(Qt::black);
    titleLabel->setVisible(!m_title.isEmpty());
    auto *messageLabel = new Label(m_message, box);
    messageLabel->setObjectName(QStringLiteral("message"));
    messageLabel->setFont(Font::system(13));
    messageLabel->setNumberOfLines(0);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setTextColor(Qt::black);
    messageLabel->setVisible(!m_message.isEmpty());
    for (int i = 0; i < numberOfButtons(); ++i) {
        Button *button = makeButton(i, box);
        button->setTintColor(kButtonColor);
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
    const int inner = kBoxWidth - 32;
    int y = 19;
    for (const char *name : {"title", "message"}) {
        auto *label = box->findChild<Label *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        if (!label || label->isHidden())
            continue;
        const int height =
            label->heightForWidth(inner) > 0 ? label->heightForWidth(inner) : label->sizeHint().height();
        label->setGeometry(16, y, inner, height);
        y += height + 4;
    }
    y += 15;
    const int count = int(m_buttons.size());
    if (count == 2) {
        // Side by side, the cancel button on the left.
        box->lines << QRect(0, y, kBoxWidth, 1) << QRect(kBoxWidth / 2, y, 1, kButtonHeight);
        m_buttons[0]->setGeometry(0, y, kBoxWidth / 2, kButtonHeight);
        m_buttons[1]->setGeometry(kBoxWidth / 2, y, kBoxWidth - kBoxWidth / 2, kButtonHeight);
        y += kButtonHeight;
    } else {
        // One under another, the cancel button last.
        QList<int> order;
        for (int i = 0; i < count; ++i) {
            if (i != cancelButtonIndex())
                order << i;
        }
        if (cancelButtonIndex() >= 0 && cancelButtonIndex() < count)
            order << cancelButtonIndex();
        for (int index : std::as_const(order)) {
            box->lines << QRect(0, y, kBoxWidth, 1);
            m_buttons[index]->setGeometry(0, y, kBoxWidth, kButtonHeight);
            y += kButtonHeight;
        }
    }
    box->groups = {QRect(0, 0, kBoxWidth, y)};
    box->setGeometry((width() - kBoxWidth) / 2, (height() - y) / 2, kBoxWidth, y);
    box->update();
}

void AlertView::willClose()
{
    for (Button *button : std::as_const(m_buttons))
        button->setEnabled(false);
}

void AlertView::animateOut()
{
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
