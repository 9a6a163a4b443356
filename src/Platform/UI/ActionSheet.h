#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class Button;

// A sheet of buttons sliding up from the bottom of the key window over a dimmed backdrop. Indexes: the
// cancel button (when given) is 0, the destructive button (when given) comes next, then the other
// buttons in order. On screen the destructive button (red) stands first, the other buttons follow, and
// the cancel button stands apart at the bottom. Tapping a button reports its index to the completion and
// slides the sheet away; the sheet deletes itself afterwards.
class ActionSheet : public QWidget
{
    Q_OBJECT
public:
    using Completion = std::function<void(int buttonIndex)>;
    static constexpr int kSlideMs = 300;

    ActionSheet(const QString &title, Completion completion, const QString &cancelButtonTitle = QString(),
                const QString &destructiveButtonTitle = QString(), const QStringList &otherButtonTitles = {});
    ~ActionSheet() override;

    QString title() const { return m_title; }
    QStringList buttonTitles() const { return m_buttonTitles; }
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_buttonTitles.value(index); }
    // -1 when there is none.
    int cancelButtonIndex() const { return m_cancelIndex; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    int firstOtherButtonIndex() const;

    void show();
    void tapButton(int index);
    bool isShown() const { return m_shown; }
    // The panel holding the buttons (it slides).
    QWidget *panel() const { return m_panel; }

    static QList<ActionSheet *> visibleSheets();

signals:
    void clickedButtonAtIndex(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QRect panelFrame() const;

    QString m_title;
    QStringList m_buttonTitles;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    Completion m_completion;
    bool m_shown = false;
    bool m_closed = false;
    QWidget *m_panel = nullptr;
    int m_panelHeight = 0;
};
