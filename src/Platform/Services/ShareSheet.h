#pragma once

#include "UI/OverlayWindow.h"

#include <QPointer>
#include <QStringList>

class QPushButton;

// The share sheet: a dimmed pop-up window with a panel of one button per platform (its Chinese label)
// and "取消" at the bottom. It lives on the overlay layer of the window it is opened over (over a plain
// widget's window, without one), so Esc closes it when it is on top, and it fades like every pop-up
// window. A tap on a platform emits chosen(); "取消", a tap on the dimmed part or Esc emit
// cancelled(); either way the sheet then closes, once, and deletes itself when it has faded out.
class ShareSheet : public OverlayWindow
{
    Q_OBJECT
public:
    ShareSheet(const QStringList &platforms, QWidget *window);

    QStringList platforms() const { return m_platforms; }
    QList<QPushButton *> buttons() const { return m_buttons; }
    // Taps the platform button at index (what a user's tap does).
    void tap(int index);
    void cancel();

signals:
    void chosen(const QString &platform);
    void cancelled();

protected:
    QWidget *hostLayer() const override;
    void willHide() override;
    void didHide() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList m_platforms;
    QList<QPushButton *> m_buttons;
    QWidget *m_panel = nullptr;
    QPointer<QWidget> m_host;
    bool m_done = false;
};
