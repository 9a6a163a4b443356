#pragma once

#include "UI/ModalButtonPanel.h"

class ScrollView;

// A modal alert over the key window: a dimmed backdrop and a white box with a title, a message and
// its buttons. The cancel button (when given) has index 0, the other buttons follow in order. Tapping a
// button reports its index to the completion and closes the alert; the alert deletes itself after its
// fade-out. Texts are shown as plain text. The box never grows past the window: a title and message
// too long for it scroll above the buttons, which stay in reach.
//
// One alert is on screen at a time: an alert shown while another is up waits until that one has
// faded out, in the order they were shown.
//
// Tests read what is shown through visibleAlerts() and tap with tapButton().
class AlertView : public ModalButtonPanel
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;

    AlertView(const QString &title, const QString &message, Completion completion,
              const QString &cancelButtonTitle = QString(), const QStringList &otherButtonTitles = {});

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    int addButtonWithTitle(const QString &title);

    // The alerts on screen and not yet closed, oldest first (at most one).
    static QList<AlertView *> visibleAlerts();
    // The alerts waiting for their turn, next first.
    static QList<AlertView *> queuedAlerts();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void build() override;
    void animateIn() override;
    void willClose() override;
    void animateOut() override;

private:
    void relayout();

    QString m_title;
    QString m_message;
    Surface *m_box = nullptr;
    ScrollView *m_texts = nullptr;
    QList<Button *> m_buttons;
};
