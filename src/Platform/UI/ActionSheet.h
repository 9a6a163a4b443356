#pragma once

#include "UI/ModalButtonPanel.h"

// A sheet of buttons sliding up from the bottom of the key window over a dimmed backdrop. Indexes: the
// cancel button (when given) is 0, the destructive button (when given) comes next, then the other
// buttons in order. On screen the destructive button (red) stands first, the other buttons follow, and
// the cancel button stands apart at the bottom. Tapping a button reports its index to the completion and
// slides the sheet away; the sheet deletes itself afterwards.
class ActionSheet : public ModalButtonPanel
{
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;

    ActionSheet(const QString &title, Completion completion, const QString &cancelButtonTitle = QString(),
                const QString &destructiveButtonTitle = QString(), const QStringList &otherButtonTitles = {});

    QString title() const { return m_title; }
    // -1 when there is none.
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    int firstOtherButtonIndex() const;

    // The panel holding the buttons (it slides).
    QWidget *panel() const { return m_panel; }

    static QList<ActionSheet *> visibleSheets();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void build() override;
    void animateIn() override;
    void animateOut() override;

private:
    QRect panelFrame() const;

    QString m_title;
    int m_destructiveIndex = -1;
    QWidget *m_panel = nullptr;
    int m_panelHeight = 0;
};
