#include "ActionSheet.h"

#include "Animation.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Window.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int kMargin = 8;
constexpr int kButtonHeight = 44;
const QColor kGroup(248, 248, 248);
const QColor kLine(0, 0, 0, 50);

QList<ActionSheet *> &shownSheets()
{
    static QList<ActionSheet *> list;
    return list;
}

class SheetPanel : public QWidget
{
public:
    using QWidget::QWidget;
    QList<QRect> groups;
    QList<QRect> lines;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kGroup);
        for (const QRect &group : std::as_const(groups))
            painter.drawRoundedRect(group, 4, 4);
        for (const QRect &line : std::as_const(lines))
            painter.fillRect(line, kLine);
    }
};
} // namespace

ActionSheet::ActionSheet(const QString &title, Completion completion, const QString &cancelButtonTitle,
                         const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : QWidget(nullptr), m_title(title), m_completion(std::move(completion))
{
    if (!cancelButtonTitle.isNull()) {
        m_cancelIndex = int(m_buttonTitles.size());
        m_buttonTitles << cancelButtonTitle;
    }
    if (!destructiveButtonTitle.isNull()) {
        m_destructiveIndex = int(m_buttonTitles.size());
        m_buttonTitles << destructiveButtonTitle;
    }
    m_buttonTitles << otherButtonTitles;
}

ActionSheet::~ActionSheet()
{
    shownSheets().removeAll(this);
}

int ActionSheet::firstOtherButtonIndex() const
{
    const int first = int(m_cancelIndex >= 0) + int(m_destructiveIndex >= 0);
    return first < m_buttonTitles.size() ? first : -1;
}

QList<ActionSheet *> ActionSheet::visibleSheets()
{
    return shownSheets();
}

void ActionSheet::show()
{
    if (m_shown || m_closed)
        return;
    m_shown = true;
    shownSheets().append(this);
    if (Window *window = Window::current()) {
        setParent(window->overlayLayer());
        setGeometry(window->overlayLayer()->rect());
        window->overlayLayer()->installEventFilter(this);
    } else {
        qWarning("ActionSheet: no window; the sheet is shown on its own");
        resize(Window::kDefaultSize);
    }
    build();
    QWidget::show();
    raise();
    const QRect frame = panelFrame();
    m_panel->setGeometry(frame.translated(0, frame.height() + kMargin));
    Animation::animate(kSlideMs, 0, Animation::EaseOut, {Animation::geometry(m_panel, frame)});
}

QRect ActionSheet::panelFrame() const
{
    return QRect(0, height() - m_panelHeight, width(), m_panelHeight);
}

void ActionSheet::build()
{
    delete m_panel;
    auto *panel = new SheetPanel(this);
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
        const int height = std::max(kButtonHeight, label->heightForWidth(inner - 32) + 24);
        label->setGeometry(kMargin + 16, y, inner - 32, height);
        y += height;
        first = false;
    }
    auto addButton = [&](int index, bool bold, const QColor &color) {
        if (!first)
            panel->lines << QRect(kMargin, y, inner, 1);
        first = false;
        auto *button = new Button(Button::System, panel);
        button->setFont(bold ? Font::bold(20) : Font::system(20));
        button->setTintColor(color);
        button->setTitle(m_buttonTitles[index]);
        button->setGeometry(kMargin, y, inner, kButtonHeight);
        QPointer<ActionSheet> self = this;
        button->setHandler([self, index] {
            if (self)
                self->tapButton(index);
        });
        y += kButtonHeight;
    };
    if (m_destructiveIndex >= 0)
        addButton(m_destructiveIndex, false, QColor(255, 59, 48));
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        if (i != m_cancelIndex && i != m_destructiveIndex)
            addButton(i, false, QColor(0, 122, 255));
    }
    group.setHeight(y - group.top());
    if (group.height() > 0)
        panel->groups << group;
    if (m_cancelIndex >= 0) {
        y += kMargin;
        panel->groups << QRect(kMargin, y, inner, kButtonHeight);
        first = true;
        addButton(m_cancelIndex, true, QColor(0, 122, 255));
    }
    y += kMargin;
    m_panelHeight = y;
    panel->setGeometry(panelFrame());
    panel->show();
}

void ActionSheet::tapButton(int index)
{
    if (m_closed || index < 0 || index >= m_buttonTitles.size())
        return;
    m_closed = true;
    shownSheets().removeAll(this);
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    emit clickedButtonAtIndex(index);
    if (completion)
        completion(index);
    QPointer<ActionSheet> self = this;
    const QRect frame = panelFrame();
    Animation::animate(kSlideMs, 0, Animation::EaseIn,
                       {Animation::geometry(m_panel, frame.translated(0, frame.height() + kMargin))},
                       [self](bool) {
                           if (self) {
                               self->QWidget::hide();
                               self->deleteLater();
                           }
                       });
}

void ActionSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_panel && !m_closed)
        build();
}

bool ActionSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ActionSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}
