#pragma once

#include "FirstDelivery.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>

class Animation;
class QMouseEvent;
class ViewController;

// The phone-sized top-level window. From bottom to top it holds the root screen's view, the views of
// presented screens, the 20 px status bar band (drawn over the screens, as the bars of the screens reach
// up under it) and the overlay layer for pop-up windows, alerts and HUDs that float above everything.
// Its size is fixed, so it offers no maximize button; its title names the screen on top
// ("资讯 - newsclient").
//
// The window owns its root screen. Its screens appear when the window is shown and disappear when it is
// hidden. Window::current() is the key window: the last one made key (the first one made is key until
// another is made key).
class Window : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{375, 667};
    // The phone screen sizes the screens are laid out for, smallest first.
    static constexpr std::array<QSize, 4> kPhoneSizes{QSize(320, 480), QSize(320, 568), QSize(375, 667),
                                                      QSize(414, 736)};
    // The largest phone size that fits the available space (the smallest when none fits).
    static QSize sizeForAvailableSpace(const QSize &available);

    explicit Window(const QSize &size = kDefaultSize, QWidget *parent = nullptr);
    ~Window() override;

    static Window *current();
    // The size of the key window, or the default size when there is none.
    static QSize screenSize();

    void makeKeyAndVisible();
    // Sets the logical screen size (e.g. widths 320, 375, 414) and lays the screens out again.
    void setScreenSize(const QSize &size);

    ViewController *rootViewController() const;
    // Takes ownership; a previous root is deleted.
    void setRootViewController(ViewController *controller);
    // The root screen, or the screen presented last above it.
    ViewController *topPresentedViewController() const;

    // The layer above everything. It is shown only while it holds a visible child, so that it takes no
    // taps otherwise; its children are laid out by their owners.
    QWidget *overlayLayer() const { return m_overlay; }

    // Titles the window after the screen on top: "<title> - <application name>", or the application
    // name alone when that screen has no title. Screens call it when they appear or change title.
    void updateWindowTitle();
    // The title of the screen on top: the deepest on-screen screen with a title (its own, its
    // navigation item's, the label its navigation item shows as title view, or its tab item's), looking
    // down from the topmost presented screen. A screen pushed over the first screen of a navigation
    // stack does not inherit the stack's title: without a title of its own it leaves none.
    QString topScreenTitle() const;

    // Gives the widget the keyboard focus as soon as a reader can see it: at once when shown inside the
    // window, else once it is (a field that a screen focuses while the screen slides or fades in). A
    // focus given to a widget outside the window or faded out waits the same way; the wait ends when
    // another widget takes the focus.
    static void focusWhenInPlace(QWidget *widget);
    // The widget waiting for the focus, if any.
    QWidget *focusInWaiting() const { return m_pendingFocus; }
    // The focus is leaving the widget (it hides or fades out). When the widget is a layer (a child of
    // the overlay layer or a presented screen's view) or a card on one, the focus goes back to the
    // widget that had it when the layer opened, if that one can hold it still; otherwise the focus is
    // cleared. Never a Tab step to the next widget, which would focus (and scroll to) a web page's
    // first link. Any other widget fading out with the focus inside loses it.
    static void focusLeaves(QWidget *widget);

    // Used by modal presentation.
    void addPresentedView(QWidget *view);
    // Ends a running presentation or dismissal at once (its completion runs).
    void finishTransition();
    void setTransition(Animation *animation);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // The keys no focused widget took turn pages, scroll the list and refresh it (KeyCommands).
    void keyPressEvent(QKeyEvent *event) override;
    // Esc, Return on an alert and Tab (KeyCommands) before the focused widget has them.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restack();
    // Whether the focus may rest on the widget: shown, not faded out, within the window.
    bool canHoldFocus(const QWidget *widget) const;
    // Gives the waiting focus when its widget can hold it now; true when it did.
    bool givePendingFocus();
    // The keys no widget took: pages, list scrolling, refresh.
    bool handleFreeKey(const QKeyEvent *event);
    void focusChanged(QWidget *now);
    // The layer (an overlay child or a presented view) opens: remembers where the focus was.
    void layerOpens(QWidget *layer);
    // Gives the focus back from a layer (or a card on one) that hides or fades out; false when the
    // widget is none or the focus is not its to give.
    bool returnFocus(QWidget *leaving);
    // The second click of a double click goes to the layer the first went to, or nowhere: a click
    // that closed a pop-up never clicks what lay beneath it, and one that opened a pop-up never taps
    // the pop-up. True when the event is swallowed.
    bool guardDoubleClick(QWidget *receiver, const QMouseEvent *event);
    QWidget *overlayChildOf(QWidget *widget) const;

    QPointer<ViewController> m_root;
    QWidget *m_statusBar = nullptr;
    QWidget *m_overlay = nullptr;
    QPointer<Animation> m_transition;
    QPointer<QWidget> m_pendingFocus;
    QPointer<QWidget> m_focusRing;
    bool m_redirectingKey = false;
    // Per open layer, the widget that had the focus when it opened.
    QList<QPair<QPointer<QWidget>, QPointer<QWidget>>> m_focusBefore;
    // The last click's press: when, where, on which layer (compared by address only).
    struct LastPress
    {
        quint64 timestamp = 0;
        QPointF global;
        const QWidget *layer = nullptr;
        bool valid = false;
    } m_lastPress;
    bool m_swallowingClick = false;
    FirstDelivery m_mouseDelivery;
};
