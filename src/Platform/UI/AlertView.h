#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class Button;

// A modal alert over the key window: a dimmed backdrop and a white box with a title, a message and
// its buttons. The cancel button (when given) has index 0, the other buttons follow in order. Tapping a
// button reports its index to the completion and closes the alert; the alert deletes itself after its
// fade-out. Texts are shown as plain text.
//
// Tests read what is shown through visibleAlerts() and tap with tapButton().
class AlertView : public QWidget
{
    Q_OBJECT
public:
    using Completion = std::function<void(int buttonIndex)>;
    static constexpr int kFadeMs = 200;

    AlertView(const QString &title, const QString &message, Completion completion,
              const QString &cancelButtonTitle = QString(), const QStringList &otherButtonTitles = {});
    ~AlertView() override;

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    // The titles in index order.
    QStringList buttonTitles() const { return m_buttonTitles; }
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_buttonTitles.value(index); }
    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return m_cancelIndex; }
    int addButtonWithTitle(const QString &title);

    void show();
    // What a tap on the button does: the completion hears the index, the alert closes.
    void tapButton(int index);
    bool isShown() const { return m_shown; }

    // The alerts shown and not yet closed, oldest first.
    static QList<AlertView *> visibleAlerts();

signals:
    void clickedButtonAtIndex(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void relayout();

    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;
    int m_cancelIndex = -1;
    Completion m_completion;
    bool m_shown = false;
    bool m_closed = false;
    QWidget *m_box = nullptr;
    QList<Button *> m_buttons;
};
