/*
 * Lays out and animates the action sheet on top of ModalButtonPanel, which holds the titles, the
 * cancel index and the buttons. Indexes follow the order cancel, destructive, others. build()
 * instead places the destructive button first, the others after it in one rounded group, and the
 * cancel button in a group of its own below. The panel is rebuilt on every resize while the sheet
 * is open; animateIn slides it up from below the bottom edge, and animateOut slides it back down
 * before the sheet is removed.
 */
#include "ActionSheet.h"

#include "Animation.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"

#include <QPointer>

namespace {
constexpr int kMargin = 8;
constexpr int kButtonHeight = 44;

// A null title means there is no such button, but an empty, non-null title still takes an index.
QStringList titlesInIndexOrder(const QString &cancel, const QString &destructive, const QStringList &others)
{
    QStringList titles;
    if (!cancel.isNull())
        titles << cancel;
    if (!destructive.isNull())
        titles << destructive;
    return titles + others;
}
} // namespace

// The destructive index is 1 when a cancel title is also given and 0 otherwise, matching
// titlesInIndexOrder. For example, cancel "A", destructive "B" and others {"C"} give A index 0, B
// index 1 and C index 2.
ActionSheet::ActionSheet(const QString &title, Completion completion, const QString &cancelButtonTitle,
                         const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : ModalButtonPanel(std::move(completion),
                       titlesInIndexOrder(cancelButtonTitle, destructiveButtonTitle, otherButtonTitles),
                       cancelButtonTitle.isNull() ? -1 : 0),
      m_title(title),
      m_destructiveIndex(destructiveButtonTitle.isNull() ? -1 : int(!cancelButtonTitle.isNull()))
{}

int ActionSheet::firstOtherButtonIndex() const
{
    // Counts the buttons that come before the others. With both cancel and destructive buttons and
    // no others, first is 2 and numberOfButtons() is 2, so the result is -1.
    const int first = int(cancelButtonIndex() >= 0) + int(m_destructiveIndex >= 0);
    return first < numberOfButtons() ? first : -1;
}

QList<ActionSheet *> ActionSheet::visibleSheets()
{
    return shownPanels<ActionSheet>();
}

void ActionSheet::animateIn()
{
    const QRect frame = panelFrame();
    // The panel starts one margin lower than its own height, so it begins fully below the bottom
    // edge.
    m_panel->setGeometry(frame.translated(0, frame.height() + kMargin));
    Animation::animate(kSlideMs, 0, Animation::EaseOut, {Animation::geometry(m_panel, frame)});
}

QRect ActionSheet::panelFrame() const
{
    return QRect(0, height() - m_panelHeight, width(), m_panelHeight);
}

void ActionSheet::build()
{
    // Deleting the old panel also deletes its label and buttons, so each build starts from an
    // empty surface.
    delete m_panel;
    auto *panel = new Surface(4, this);
    m_panel = panel;
    const int inner = width() - 2 * kMargin;
    int y = kMargin;
    QRect group(kMargin, y, inner, 0);
    bool first = true;
    if (!m_title.isEmpty()) {
        auto *label = new Label(m_title, panel);
        label->setFont(Font::system(13));
        label->setTextColor(QColor(143, 143, 143));
        label->setAlignment(Qt::AlignCenter);
        label->setNumberOfLines(0);
        // The title row is at least one button high; otherwise it takes the wrapped text's height
        // at the inset width plus 24 px of padding.
        const int height = std::max(kButtonHeight, label->heightForWidth(inner - 32) + 24);
        label->setGeometry(kMargin + 16, y, inner - 32, height);
        y += height;
        first = false;
    }
    auto addButton = [&](int index, bool bold, const QColor &color) {
        // A one-pixel separator goes above every button except the first in its group.
        if (!first)
            panel->lines << QRect(kMargin, y, inner, 1);
        first = false;
        Button *button = makeButton(index, panel);
        button->setFont(bold ? Font::bold(20) : Font::system(20));
        button->setTintColor(color);
        button->setGeometry(kMargin, y, inner, kButtonHeight);
        y += kButtonHeight;
    };
    if (m_destructiveIndex >= 0)
        addButton(m_destructiveIndex, false, QColor(255, 59, 48));
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelButtonIndex() && i != m_destructiveIndex)
            addButton(i, false, QColor(0, 122, 255));
    }
    // The group ends where the last non-cancel row ends. A sheet with only a cancel button and no
    // title leaves height 0 here, so no group is added.
    group.setHeight(y - group.top());
    if (group.height() > 0)
        panel->groups << group;
    if (cancelButtonIndex() >= 0) {
        y += kMargin;
        panel->groups << QRect(kMargin, y, inner, kButtonHeight);
        first = true;
        addButton(cancelButtonIndex(), true, QColor(0, 122, 255));
    }
    y += kMargin;
    // Example: no title, a destructive button, two others and a cancel give a height of 8 + 3 × 44
    // + 8 + 44 + 8 = 200.
    m_panelHeight = y;
    panel->setGeometry(panelFrame());
    panel->show();
}

void ActionSheet::animateOut()
{
    QPointer<ActionSheet> self = this;
    const QRect frame = panelFrame();
    Animation::animate(kSlideMs, 0, Animation::EaseIn,
                       {Animation::geometry(m_panel, frame.translated(0, frame.height() + kMargin))},
                       [self](bool) {
                           // The sheet may already be gone when the slide ends; the guarded
                           // pointer keeps the callback from touching it.
                           if (self)
                               self->removeAfterClosing();
                       });
}

void ActionSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The panel is rebuilt only after the first build and only while the sheet is not closed, so a
    // resize during the slide-out does not replace the panel being animated.
    if (m_panel && !isClosed())
        build();
}
