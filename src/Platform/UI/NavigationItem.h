#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class BarButtonItem;
class QWidget;

// What a screen shows in the navigation bar while it is the top screen: a title (or a title view),
// left and right items, and the back item that the next screen's back button takes its title from.
// The item takes ownership of the bar items and the title view it is given; replacing one deletes the
// old one.
class NavigationItem : public QObject
{
    Q_OBJECT
public:
    explicit NavigationItem(QObject *parent = nullptr);
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QWidget *titleView() const { return m_titleView; }
    void setTitleView(QWidget *view);

    BarButtonItem *leftBarButtonItem() const { return m_left.isEmpty() ? nullptr : m_left.first(); }
    void setLeftBarButtonItem(BarButtonItem *item);
    QList<BarButtonItem *> leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(const QList<BarButtonItem *> &items);

    BarButtonItem *rightBarButtonItem() const { return m_right.isEmpty() ? nullptr : m_right.first(); }
    void setRightBarButtonItem(BarButtonItem *item);
    // The first item stands rightmost.
    QList<BarButtonItem *> rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(const QList<BarButtonItem *> &items);

    // The item whose title the back button of the screen pushed above this one shows; without one the
    // back button shows this item's title.
    BarButtonItem *backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(BarButtonItem *item);
    QString backButtonTitle() const;

    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    void adopt(BarButtonItem *item);
    void release(const QList<BarButtonItem *> &old, const QList<BarButtonItem *> &keep);

    QString m_title;
    QPointer<QWidget> m_titleView;
    QList<BarButtonItem *> m_left;
    QList<BarButtonItem *> m_right;
    BarButtonItem *m_back = nullptr;
    bool m_hidesBackButton = false;
};
