/*
 * Runs the life of a modal button panel. show() either presents the panel at once or, for a panel
 * that waits its turn, appends it to a static waiting line. present() parents the panel to the
 * current window's overlay layer, builds it and animates it in. A tap closes it once through
 * tapButton(), which reports the index and animates the panel out; removeAfterClosing() then hides
 * and deletes it and hands the turn to the next panel in line. Three function-local statics hold
 * the shared state: the shown list, the waiting line and the waiting panel on turn.
 */
#include "ModalButtonPanel.h"

#include "Button.h"
#include "Foundation/DebugLog.h"
#include "Window.h"

#include "Foundation/Scheduler.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

void ModalButtonPanel::Surface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(248, 248, 248));
    for (const QRect &group : std::as_const(groups))
        painter.drawRoundedRect(group, m_cornerRadius, m_cornerRadius);
    for (const QRect &line : std::as_const(lines))
        painter.fillRect(line, QColor(0, 0, 0, 50));
}

ModalButtonPanel::ModalButtonPanel(Completion completion, const QStringList &buttonTitles, int cancelIndex,
                                   Turn turn)
    : QWidget(nullptr), m_buttonTitles(buttonTitles), m_cancelIndex(cancelIndex),
      m_completion(std::move(completion)), m_turn(turn)
{}

ModalButtonPanel::~ModalButtonPanel()
{
    // A panel deleted while shown or queued must leave both static lists, so later lookups and
    // showNextInLine() never reach a dangling pointer.
    shownList().removeAll(this);
    waitingLine().removeAll(this);
    // Only the waiting panel that holds the turn passes it on; Immediate panels never set
    // panelOnTurn().
    if (panelOnTurn() == this) {
        panelOnTurn() = nullptr;
        // Not from inside a destructor: this may be part of a window going away.
        Scheduler::async(&ModalButtonPanel::showNextInLine);
    }
}

int ModalButtonPanel::appendButtonTitle(const QString &title)
{
    m_buttonTitles << title;
    return int(m_buttonTitles.size()) - 1;
}

QList<ModalButtonPanel *> &ModalButtonPanel::shownList()
{
    static QList<ModalButtonPanel *> list;
    return list;
}

QList<ModalButtonPanel *> &ModalButtonPanel::waitingLine()
{
    static QList<ModalButtonPanel *> line;
    return line;
}

ModalButtonPanel *&ModalButtonPanel::panelOnTurn()
{
    static ModalButtonPanel *panel = nullptr;
    return panel;
}

void ModalButtonPanel::showNextInLine()
{
    // Nothing comes up while a waiting panel is on turn; only removeAfterClosing() or the
    // destructor releases the turn.
    if (panelOnTurn() || waitingLine().isEmpty())
        return;
    ModalButtonPanel *next = waitingLine().takeFirst();
    next->m_queued = false;
    next->present();
}

void ModalButtonPanel::show()
{
    // Each flag blocks a repeat: a panel is presented at most once, queued at most once, and never
    // shown after it has closed.
    if (m_shown || m_queued || m_closed)
        return;
    // Immediate panels skip the line, even while a waiting panel is on turn. A waiting panel also
    // queues behind a non-empty line, so the first in line keeps its place.
    if (m_turn == Turn::WaitInLine && (panelOnTurn() || !waitingLine().isEmpty())) {
        m_queued = true;
        waitingLine().append(this);
        if (Window *window = Window::current())
            setParent(window->overlayLayer()); // owned, not shown
        showNextInLine();                      // in case the line was left waiting with nothing on screen
        return;
    }
    present();
}

void ModalButtonPanel::present()
{
    m_shown = true;
    if (m_turn == Turn::WaitInLine)
        panelOnTurn() = this;
    shownList().append(this);
    if (Window *window = Window::current()) {
        setParent(window->overlayLayer());
        setGeometry(window->overlayLayer()->rect());
        window->overlayLayer()->installEventFilter(this);
    } else {
        qCWarning(lcUI, "%s: no window; shown on its own", metaObject()->className());
        resize(Window::kDefaultSize);
    }
    build();
    QWidget::show();
    raise();
    animateIn();
}

void ModalButtonPanel::tapButton(int index)
{
    // Out-of-range indexes are ignored, and m_closed makes a second tap, such as the rest of a
    // double click, do nothing.
    if (m_closed || index < 0 || index >= m_buttonTitles.size())
        return;
    m_closed = true;
    shownList().removeAll(this);
    willClose();
    // The completion is moved out and cleared before it runs, so it runs at most once even if it
    // calls back into the panel.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    emit clickedButtonAtIndex(index);
    if (completion)
        completion(index);
    animateOut();
}

void ModalButtonPanel::removeAfterClosing()
{
    QWidget::hide();
    deleteLater();
    if (panelOnTurn() == this) {
        panelOnTurn() = nullptr;
        showNextInLine();
    }
}

Button *ModalButtonPanel::makeButton(int index, QWidget *parent)
{
    auto *button = new Button(Button::System, parent);
    button->setTitle(m_buttonTitles[index]);
    // The button may outlive the panel while it animates away; the guard turns a late click into
    // nothing.
    QPointer<ModalButtonPanel> self = this;
    button->setHandler([self, index] {
        if (self)
            self->tapButton(index);
    });
    return button;
}

bool ModalButtonPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the backdrop covering the whole overlay layer as the window resizes; present()
    // installed this filter on that layer.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ModalButtonPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Alpha 102 of 255 dims what lies beneath to 40% black.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}
