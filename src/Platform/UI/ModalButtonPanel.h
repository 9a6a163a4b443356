#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class Button;

// What alerts and action sheets share: a modal panel of buttons over a dimmed backdrop on the key
// window's overlay layer. Tapping a button (or tapButton()) closes the panel once, reports the button's
// index to the completion and to clickedButtonAtIndex(), then animates the panel away and deletes it.
// Subclasses build their contents and animate them in and out.
//
// Panels that wait their turn (alerts) come one at a time: show() while another waiting panel is on
// screen (open, or still animating out) puts the panel in line, owned by the key window's overlay
// layer but not shown; the first in line comes up when the panel on screen has gone. A panel deleted
// while in line never comes up.
class ModalButtonPanel : public QWidget
{
    Q_OBJECT
public:
    using Completion = std::function<void(int buttonIndex)>;

    ~ModalButtonPanel() override;

    // The titles in index order.
    QStringList buttonTitles() const { return m_buttonTitles; }
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_buttonTitles.value(index); }
    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return m_cancelIndex; }
    // The button that merely closes the panel, or is its declared refusal: the one Esc picks (-1: Esc
    // picks nothing and the panel waits for its answer). The cancel button unless the panel says
    // otherwise; a panel whose cancel button acts names another button or none.
    int dismissButtonIndex() const
    {
        return m_dismissIndex == kCancelButton ? m_cancelIndex : m_dismissIndex;
    }
    void setDismissButtonIndex(int index) { m_dismissIndex = index; }
    // The button Return picks (-1, the default: Return picks nothing).
    int defaultButtonIndex() const { return m_defaultIndex; }
    void setDefaultButtonIndex(int index) { m_defaultIndex = index; }

    // Shows the panel, or puts it in line (see above).
    void show();
    // What a tap on the button does: the completion hears the index, the panel closes.
    void tapButton(int index);
    // On screen (from show() or its turn in line on).
    bool isShown() const { return m_shown; }
    // Waiting in line to be shown.
    bool isQueued() const { return m_queued; }

signals:
    void clickedButtonAtIndex(int index);

protected:
    enum class Turn { Immediate, WaitInLine };

    // The cancel button, when there is one, is at cancelIndex among the titles.
    ModalButtonPanel(Completion completion, const QStringList &buttonTitles, int cancelIndex,
                     Turn turn = Turn::Immediate);
    // Returns the new button's index.
    int appendButtonTitle(const QString &title);

    // The panels of the type shown and not yet closed, oldest first.
    template <class Panel> static QList<Panel *> shownPanels()
    {
        QList<Panel *> panels;
        for (ModalButtonPanel *panel : std::as_const(shownList())) {
            if (auto *typed = qobject_cast<Panel *>(panel))
                panels << typed;
        }
        return panels;
    }
    // The panels of the type waiting in line, first to come up first.
    template <class Panel> static QList<Panel *> queuedPanels()
    {
        QList<Panel *> panels;
        for (ModalButtonPanel *panel : std::as_const(waitingLine())) {
            if (auto *typed = qobject_cast<Panel *>(panel))
                panels << typed;
        }
        return panels;
    }

    // Makes the contents for the current size; called by show() before the panel is shown.
    virtual void build() = 0;
    virtual void animateIn() = 0;
    // Called on the first tap, before anyone hears of it.
    virtual void willClose() {}
    // Animates the panel away, then calls removeAfterClosing().
    virtual void animateOut() = 0;
    void removeAfterClosing();

    // The light surface the buttons stand on: rounded groups divided by hairlines.
    class Surface : public QWidget
    {
    public:
        Surface(qreal cornerRadius, QWidget *parent) : QWidget(parent), m_cornerRadius(cornerRadius) {}
        QList<QRect> groups;
        QList<QRect> lines;

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        qreal m_cornerRadius;
    };

    // A button that taps index when clicked.
    Button *makeButton(int index, QWidget *parent);
    bool isClosed() const { return m_closed; }

    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QList<ModalButtonPanel *> &shownList();
    static QList<ModalButtonPanel *> &waitingLine();
    // The waiting panel on screen, from its showing until it has gone.
    static ModalButtonPanel *&panelOnTurn();
    static void showNextInLine();
    void present();

    static constexpr int kCancelButton = -2;

    QStringList m_buttonTitles;
    int m_cancelIndex = -1;
    int m_dismissIndex = kCancelButton;
    int m_defaultIndex = -1;
    Completion m_completion;
    Turn m_turn = Turn::Immediate;
    bool m_shown = false;
    bool m_queued = false;
    bool m_closed = false;
};
