#include "Window.h"

#include "Animation.h"
#include "Font.h"
#include "KeyCommands.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "StatusBar.h"
#include "TabBarItem.h"
#include "ViewController.h"

#include "Foundation/Scheduler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>

#include <QCoreApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QStyleHints>
#include <algorithm>
#include <memory>

#include <cmath>

namespace {
QPointer<Window> &keyWindow()
{
    static QPointer<Window> window;
    return window;
}

// The 20 px band at the top, in the status bar style's colour over whatever the screens draw beneath,
// with the network activity mark at its left while requests run. Every screen's layout counts its
// height; the desktop shows its own clock and battery, so the band draws none.
class StatusBarView : public QWidget
{
public:
    explicit StatusBarView(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QObject::connect(StatusBar::instance(), &StatusBar::styleChanged, this, [this] { update(); });
        QObject::connect(StatusBar::instance(), &StatusBar::networkActivityIndicatorVisibleChanged, this,
                         [this] { update(); });
        QObject::connect(StatusBar::instance(), &StatusBar::hiddenChanged, this,
                         [this](bool hidden) { setVisible(!hidden); });
        setObjectName(QStringLiteral("statusBar"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!StatusBar::isNetworkActivityIndicatorVisible())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = StatusBar::style() == StatusBar::Light ? QColor(Qt::white) : QColor(Qt::black);
        // The network activity mark: eight spokes, fading round the circle.
        const QPointF centre(14, 10);
        for (int i = 0; i < 8; ++i) {
            QColor spoke = ink;
            spoke.setAlphaF(0.25 + 0.75 * i / 7.0);
            painter.setPen(QPen(spoke, 1.5, Qt::SolidLine, Qt::RoundCap));
            const qreal angle = i * M_PI / 4;
            const QPointF direction(std::cos(angle), std::sin(angle));
            painter.drawLine(centre + direction * 2.5, centre + direction * 5.5);
        }
    }
};

// Shown only while it holds a visible child, so that an empty layer takes no taps.
class OverlayLayer : public QWidget
{
public:
    explicit OverlayLayer(QWidget *parent) : QWidget(parent) { setVisible(false); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (event->type() == QEvent::ChildAdded && child->isWidgetType())
                child->installEventFilter(this);
            refresh(event->type() == QEvent::ChildRemoved ? child : nullptr);
        }
        return QWidget::event(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            refresh(nullptr);
        return QWidget::eventFilter(watched, event);
    }

private:
    void refresh(QObject *leaving)
    {
        bool any = false;
        for (QObject *child : children()) {
            auto *widget = qobject_cast<QWidget *>(child);
            if (widget && child != leaving && widget->isVisibleTo(this))
                any = true;
        }
        if (any != isVisibleTo(parentWidget())) {
            setVisible(any);
            if (any)
                raise();
        }
    }
};
// The mark of the focused field: a ring along its edge, drawn over it as its child.
class FocusRing : public QWidget
{
public:
    explicit FocusRing(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    bool event(QEvent *event) override
    {
        // It follows the field's size.
        if (event->type() == QEvent::ParentAboutToChange && parentWidget())
            parentWidget()->removeEventFilter(this);
        else if (event->type() == QEvent::ParentChange && parentWidget())
            parentWidget()->installEventFilter(this);
        return QWidget::event(event);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 122, 255, 190), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
};
} // namespace

Window::Window(const QSize &size, QWidget *parent) : QWidget(parent)
{
    // A phone-sized window of a fixed size: minimize and close, no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    m_statusBar = new StatusBarView(this);
    m_statusBar->setGeometry(0, 0, size.width(), StatusBar::kHeight);
    m_statusBar->setVisible(!StatusBar::isHidden());
    m_overlay = new OverlayLayer(this);
    m_overlay->setGeometry(rect());
    if (!keyWindow())
        keyWindow() = this;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // A field that lost the focus only because it was hidden for a moment (a bar moving its title
        // view) waits to have it back.
        if (!now && old && !old->isVisible() && KeyCommands::isField(old) && !m_pendingFocus)
            m_pendingFocus = old;
        focusChanged(now);
    });
    // Esc is the window's before any widget's: a focused web page or field would keep it otherwise.
    qApp->installEventFilter(this);
}

bool Window::canHoldFocus(const QWidget *widget) const
{
    if (!widget || !widget->isVisible() || !widget->isEnabled() || Animation::isFadedOut(widget))
        return false;
    const QRect frame(widget->mapTo(this, QPoint(0, 0)), widget->size());
    return frame.intersects(rect());
}

void Window::focusWhenInPlace(QWidget *widget)
{
    if (!widget)
        return;
    // A screen not yet put in a window goes to the key window.
    auto *window = qobject_cast<Window *>(widget->window());
    if (!window)
        window = current();
    if (!window || window->canHoldFocus(widget)) {
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    window->m_pendingFocus = widget;
}

bool Window::givePendingFocus()
{
    QWidget *widget = m_pendingFocus;
    if (!widget || widget->window() != this || !canHoldFocus(widget))
        return false;
    m_pendingFocus = nullptr;
    widget->setFocus(Qt::OtherFocusReason);
    return widget->hasFocus();
}

void Window::focusChanged(QWidget *now)
{
    if (now && now != this && isAncestorOf(now)) {
        // Focus never rests on a control that cannot be seen (faded out or outside the window); a
        // control that comes into view (a field on a screen sliding in) gets it then.
        if (!canHoldFocus(now)) {
            m_pendingFocus = now;
            now->clearFocus();
            return;
        }
        if (now != m_pendingFocus)
            m_pendingFocus = nullptr;
    }
    // The focused field, or a pop-up's button reached by Tab, shows it: a ring along its edge.
    const bool field =
        now && isAncestorOf(now) &&
        (KeyCommands::isField(now) || (qobject_cast<QAbstractButton *>(now) && m_overlay->isAncestorOf(now)));
    if (!field) {
        if (m_focusRing)
            m_focusRing->hide();
        return;
    }
    if (!m_focusRing)
        m_focusRing = new FocusRing(this);
    m_focusRing->setParent(now);
    m_focusRing->setGeometry(now->rect());
    m_focusRing->show();
    m_focusRing->raise();
}

bool Window::handleFreeKey(const QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_F5 || (key == Qt::Key_R && (modifiers & Qt::ControlModifier)))
        return KeyCommands::refresh(this);
    return KeyCommands::turnPage(this, key) || KeyCommands::scrollList(this, key, modifiers);
}

QWidget *Window::overlayChildOf(QWidget *widget) const
{
    for (; widget && widget != this; widget = widget->parentWidget()) {
        if (widget->parentWidget() == m_overlay)
            return widget;
    }
    return nullptr;
}

void Window::layerOpens(QWidget *layer)
{
    m_focusBefore.removeIf([layer](const auto &entry) { return !entry.first || entry.first == layer; });
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == layer || layer->isAncestorOf(focus) || !isAncestorOf(focus)))
        focus = nullptr;
    m_focusBefore.append(qMakePair(QPointer<QWidget>(layer), QPointer<QWidget>(focus)));
}

bool Window::returnFocus(QWidget *leaving)
{
    // The layer that is leaving, or whose card is; any other widget is left to the usual rules.
    const auto entry = std::find_if(m_focusBefore.cbegin(), m_focusBefore.cend(), [leaving](const auto &e) {
        return e.first && (e.first == leaving || e.first == leaving->parentWidget());
    });
    if (entry == m_focusBefore.cend())
        return false;
    QWidget *focus = QApplication::focusWidget();
    const bool inside = focus && (focus == leaving || leaving->isAncestorOf(focus));
    // A presented screen that closes with the focus nowhere (and no field waiting for it) gives it back
    // as well; a pop-up that never held the focus (a HUD) leaves it alone.
    const bool presented = entry->first == leaving && leaving->parentWidget() == this;
    if (!inside && !(presented && !focus && !m_pendingFocus))
        return false;
    QWidget *back = entry->second;
    if (back && back != focus && back != leaving && !leaving->isAncestorOf(back) && canHoldFocus(back))
        back->setFocus(Qt::OtherFocusReason);
    else if (inside)
        focus->clearFocus();
    return true;
}

void Window::focusLeaves(QWidget *widget)
{
    if (!widget)
        return;
    auto *window = qobject_cast<Window *>(widget->window());
    if (window && window != widget && window->returnFocus(widget))
        return;
    if (QWidget *focus = QApplication::focusWidget();
        focus && (focus == widget || widget->isAncestorOf(focus)))
        focus->clearFocus();
}

bool Window::guardDoubleClick(QWidget *receiver, const QMouseEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (event->button() != Qt::LeftButton)
            return false;
        const QWidget *layer = overlayChildOf(receiver);
        const QStyleHints *hints = QGuiApplication::styleHints();
        const QPointF d = event->globalPosition() - m_lastPress.global;
        const bool second =
            m_lastPress.valid && event->timestamp() >= m_lastPress.timestamp &&
            event->timestamp() - m_lastPress.timestamp < quint64(hints->mouseDoubleClickInterval()) &&
            std::abs(d.x()) <= hints->mouseDoubleClickDistance() &&
            std::abs(d.y()) <= hints->mouseDoubleClickDistance();
        if (second && layer != m_lastPress.layer) {
            m_lastPress.valid = false;
            m_swallowingClick = true;
            return true;
        }
        m_swallowingClick = false;
        // After a double click the next press starts afresh.
        m_lastPress = {event->timestamp(), event->globalPosition(), layer, !second};
        return false;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return m_swallowingClick;
    case QEvent::MouseButtonRelease:
        return std::exchange(m_swallowingClick, false);
    default:
        return false;
    }
}

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    // A field waiting for the focus gets it once its screen has moved it into view.
    if (m_pendingFocus && (event->type() == QEvent::Move || event->type() == QEvent::Show) &&
        watched->isWidgetType())
        givePendingFocus();
    switch (event->type()) {
    case QEvent::ShowToParent:
        // A pop-up, alert or sheet opens on the overlay layer.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->parentWidget() == m_overlay)
            layerOpens(static_cast<QWidget *>(watched));
        break;
    case QEvent::Hide:
        // Before Qt moves the focus on from a hidden widget as a Tab step would.
        // (A spontaneous hide is the window's own, as it is minimized: the focus stays.)
        if (!event->spontaneous() && watched->isWidgetType() && watched != this &&
            static_cast<QWidget *>(watched)->window() == this)
            returnFocus(static_cast<QWidget *>(watched));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->spontaneous() && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == this && m_mouseDelivery.isFirst(mouse) &&
            guardDoubleClick(static_cast<QWidget *>(watched), mouse))
            return true;
        break;
    }
    default:
        break;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = dynamic_cast<QKeyEvent *>(event);
        // The widget is found by address, with no call on the receiver: a key event also reaches
        // objects of the web engine's scene while a page closes, whose type cannot be read then.
        const QWidgetList widgets = QApplication::allWidgets();
        const auto found = std::find_if(widgets.cbegin(), widgets.cend(),
                                        [watched](QWidget *candidate) { return candidate == watched; });
        QWidget *widget = found != widgets.cend() ? *found : nullptr;
        if (key && widget && widget->window() == this) {
            if (key->key() == Qt::Key_Escape && KeyCommands::escape(this))
                return true;
            // Typed text that comes before a waiting field had its focus goes to that field, also
            // while it is still on its way in.
            QWidget *waiting = m_pendingFocus;
            const bool typed = !key->text().isEmpty() && key->text().front().isPrint();
            if (typed && !m_redirectingKey && waiting && waiting != widget && waiting->window() == this &&
                waiting->isVisible() && waiting->isEnabled() && !Animation::isFadedOut(waiting)) {
                givePendingFocus();
                const std::unique_ptr<QKeyEvent> copy(key->clone());
                m_redirectingKey = true;
                QCoreApplication::sendEvent(waiting, copy.get());
                m_redirectingKey = false;
                return true;
            }
            const bool modified =
                key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !modified &&
                KeyCommands::moveFocus(this,
                                       key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)))
                return true;
            const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (isReturn && (key->modifiers() & Qt::ControlModifier) && KeyCommands::submit(this))
                return true;
            if (isReturn && KeyCommands::confirm(this))
                return true;
            // Ctrl+Q closes the windows, which ends the application.
            if (key->matches(QKeySequence::Quit) ||
                (key->key() == Qt::Key_Q &&
                 (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)) {
                QApplication::closeAllWindows();
                return true;
            }
            // A widget that kept the focus after it went out of sight (a page pushed over) gives it up.
            if (widget != this && (!widget->isVisible() || Animation::isFadedOut(widget))) {
                widget->clearFocus();
                if (handleFreeKey(key))
                    return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Window::keyPressEvent(QKeyEvent *event)
{
    const bool taken = event->key() != Qt::Key_Escape && handleFreeKey(event);
    if (taken)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

Window::~Window()
{
    if (m_transition)
        m_transition->stop();
    // Screens go before the widgets, so that their destructors still find their views.
    delete m_root.data();
}

Window *Window::current()
{
    return keyWindow();
}

QSize Window::screenSize()
{
    return keyWindow() ? keyWindow()->size() : kDefaultSize;
}

QSize Window::sizeForAvailableSpace(const QSize &available)
{
    QSize chosen = kPhoneSizes.front();
    for (const QSize &size : kPhoneSizes) {
        if (size.width() <= available.width() && size.height() <= available.height())
            chosen = size;
    }
    return chosen;
}

void Window::updateWindowTitle()
{
    const QString application = QCoreApplication::applicationName();
    const QString title = topScreenTitle();
    setWindowTitle(title.isEmpty() ? application : title + QStringLiteral(" - ") + application);
}

QString Window::topScreenTitle() const
{
    const auto titleOf = [](const ViewController *screen) {
        if (!screen->m_title.isEmpty())
            return screen->m_title;
        if (screen->m_navigationItem && !screen->m_navigationItem->title().isEmpty())
            return screen->m_navigationItem->title();
        return screen->m_tabBarItem ? screen->m_tabBarItem->title() : QString();
    };
    // A screen that shows its title as a label in the bar: named so when nothing above it named one.
    const auto labelOf = [](const ViewController *screen) {
        const auto *label = screen->m_navigationItem
                                ? qobject_cast<const QLabel *>(screen->m_navigationItem->titleView())
                                : nullptr;
        return label ? label->text() : QString();
    };
    QString title;
    const ViewController *screen = topPresentedViewController();
    while (screen) {
        if (const QString own = titleOf(screen); !own.isEmpty())
            title = own;
        else if (title.isEmpty())
            title = labelOf(screen);
        const ViewController *next = nullptr;
        for (const ViewController *child : screen->childViewControllersForAppearance()) {
            if (child->isOnScreen())
                next = child;
        }
        // A screen pushed over another names itself or nothing: the stack's (its tab's) title belongs
        // to the stack's first screen.
        if (const auto *stack = qobject_cast<const NavigationController *>(screen);
            stack && next && stack->viewControllers().value(0) != next)
            title.clear();
        screen = next;
    }
    return title;
}

ViewController *Window::rootViewController() const
{
    return m_root;
}

void Window::makeKeyAndVisible()
{
    keyWindow() = this;
    show();
}

void Window::setScreenSize(const QSize &size)
{
    setFixedSize(size);
}

void Window::setRootViewController(ViewController *controller)
{
    if (controller == m_root)
        return;
    finishTransition();
    ViewController *old = m_root;
    if (old) {
        if (ViewController *top = topPresentedViewController(); top && top->isOnScreen()) {
            top->beginAppearanceTransition(false, false);
            top->endAppearanceTransition();
        }
        m_root = nullptr;
        delete old;
    }
    m_root = controller;
    if (!controller)
        return;
    controller->setParent(this);
    QWidget *view = controller->view();
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    restack();
    if (isVisible()) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
}

ViewController *Window::topPresentedViewController() const
{
    ViewController *top = m_root;
    while (top && top->m_presented)
        top = top->m_presented;
    return top;
}

void Window::addPresentedView(QWidget *view)
{
    layerOpens(view);
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    restack();
}

void Window::restack()
{
    m_statusBar->raise();
    if (m_overlay->isVisibleTo(this))
        m_overlay->raise();
}

void Window::finishTransition()
{
    if (m_transition)
        m_transition->stop();
    m_transition = nullptr;
}

void Window::setTransition(Animation *animation)
{
    m_transition = animation;
}

void Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    finishTransition();
    for (ViewController *screen = m_root; screen; screen = screen->m_presented) {
        if (screen->isViewLoaded() && screen->view()->parentWidget() == this)
            screen->view()->setGeometry(rect());
    }
    m_statusBar->setGeometry(0, 0, width(), StatusBar::kHeight);
    m_overlay->setGeometry(rect());
}

void Window::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (ViewController *top = topPresentedViewController()) {
        top->beginAppearanceTransition(true, false);
        top->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    finishTransition();
    if (ViewController *top = topPresentedViewController()) {
        top->beginAppearanceTransition(false, false);
        top->endAppearanceTransition();
    }
}
