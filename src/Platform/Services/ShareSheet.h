#pragma once

#include <QStringList>
#include <QWidget>

class QPushButton;

// The share sheet: a dimmed cover over a window with one button per platform (its Chinese label)
// and "取消". A tap on a platform emits chosen(), "取消" or a tap on the dimmed part cancelled();
// either way the sheet then closes itself.
class ShareSheet : public QWidget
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
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void finish();

    QStringList m_platforms;
    QList<QPushButton *> m_buttons;
    QWidget *m_panel = nullptr;
    bool m_done = false;
};
