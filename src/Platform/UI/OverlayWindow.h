#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

// A pop-up window: a layer over the whole key window (on its overlay layer, above the screens, bars
// and other overlays) that hosts cards. A caller adds its card as a child widget, places it, and calls
// show(); the card or the caller calls hide() when done. The window does not know its cards.
//
// show() fades the window in over 0.3 s; hide() fades it out and then deletes the cards that were on
// it when the fade-out began (a card added during the fade-out stays for the next show()). A faded-out
// window is hidden, so it takes no input.
//
// A tap on the window is a press and release there that no card control takes (presses on a card's
// plain areas reach the window) with the pointer never further than the drag distance from the press
// (PanGestureRecognizer::kBeginDistance): a drag across the dimmed area is no tap. Each tap emits
// tapped(); with tap-to-hide on, one that leaves the window shown then hides it. Esc closes the
// topmost shown window like a tap (KeyCommands).
class OverlayWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 300;

    // background: the colour drawn over everything below (transparent for none).
    explicit OverlayWindow(const QColor &background, QWidget *parent = nullptr);

    // Named after the pop-up calls: they hide QWidget::show()/hide() on purpose, so that every caller
    // gets the fade.
    void show();
    void hide();

    bool isShown() const { return m_shown; }
    // What Esc does: tells the cards as a tap does (tapped()), then hides the window if that left it
    // shown, whether or not taps hide it.
    void dismiss();
    // Called for a tap on the window while tap-to-hide is on; hides the window by default.
    virtual void tapRecognizerHandler();

signals:
    // A tap on the window (see above), before tap-to-hide acts.
    void tapped();

protected:
    // The one window of a kind, made on first use and made again when the window it lived on went
    // away (its owner is the key window's overlay layer once shown). Kind befriends OverlayWindow.
    template <typename Kind> static Kind *sharedOfKind()
    {
        static QPointer<Kind> window;
        if (!window)
            window = new Kind;
        return window;
    }

    // Whether taps hide the window: part of the kind of window, set once by the subclass (so no show
    // ever adds a second tap handling).
    void setTapToHide(bool on) { m_tapToHide = on; }
    bool tapToHide() const { return m_tapToHide; }
    // The layer the window is shown on: the key window's overlay layer by default.
    virtual QWidget *hostLayer() const;
    // Runs when hide() begins, before the fade.
    virtual void willHide() {}
    // Runs when the fade-out has ended (also when it was cut short), after the cards were removed,
    // unless the window was shown again meanwhile.
    virtual void didHide() {}

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts the window on its host layer (again, when the key window changed).
    void attach();

    QColor m_background;
    bool m_tapToHide = false;
    bool m_shown = false;
    bool m_pressed = false;
    QPointF m_pressPosition;
    quint64 m_generation = 0;
    QPointer<QWidget> m_layer;
};
