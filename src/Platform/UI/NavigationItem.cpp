/*
 * Holds what a screen shows in the navigation bar and emits changed() after an edit, except when
 * the title, title view, back item or back-button flag is set to the value it already has. The bar
 * item setters take ownership through adopt(), which reparents each item, forwards its changed()
 * and drops it from every slot once it is destroyed. release() then deletes replaced items, but
 * only those no longer held in the left, right or back slot.
 */
#include "NavigationItem.h"

#include "BarButtonItem.h"

#include <QWidget>

NavigationItem::NavigationItem(QObject *parent) : QObject(parent) {}

NavigationItem::~NavigationItem()
{
    // The title view is owned here even after it has been put into another widget; a view already
    // destroyed leaves the QPointer null, and deleting null does nothing.
    delete m_titleView.data();
}

void NavigationItem::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget *view)
{
    if (m_titleView == view)
        return;
    delete m_titleView.data();
    m_titleView = view;
    // A view without a parent is hidden here, so it does not show as a window of its own before it
    // is placed.
    if (view && !view->parent())
        view->hide();
    emit changed();
}

void NavigationItem::adopt(BarButtonItem *item)
{
    // An item adopted earlier, for example one set as both left and back item, is connected only
    // once.
    if (!item || item->parent() == this)
        return;
    item->setParent(this);
    connect(item, &BarButtonItem::changed, this, &NavigationItem::changed);
    // The destroyed item is only compared by address here; it is never used.
    connect(item, &QObject::destroyed, this, [this, item] {
        m_left.removeAll(item);
        m_right.removeAll(item);
        if (m_back == item)
            m_back = nullptr;
        emit changed();
    });
}

void NavigationItem::release(const QList<BarButtonItem *> &old, const QList<BarButtonItem *> &keep)
{
    for (BarButtonItem *item : old) {
        // An item moved into another slot stays alive: setting it as back item and then clearing
        // the left items does not delete it.
        if (!keep.contains(item) && item != m_back && !m_left.contains(item) && !m_right.contains(item)) {
            // Disconnecting first keeps the destroyed handler from emitting a second changed() on
            // top of the one the setter emits.
            disconnect(item, nullptr, this, nullptr);
            delete item;
        }
    }
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem *item)
{
    setLeftBarButtonItems(item ? QList<BarButtonItem *>{item} : QList<BarButtonItem *>{});
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem *> &items)
{
    const QList<BarButtonItem *> old = m_left;
    m_left = items;
    m_left.removeAll(nullptr);
    for (BarButtonItem *item : std::as_const(m_left))
        adopt(item);
    // Release runs after adopting, so items that are still in the new list are kept.
    release(old, m_left);
    emit changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem *item)
{
    setRightBarButtonItems(item ? QList<BarButtonItem *>{item} : QList<BarButtonItem *>{});
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem *> &items)
{
    const QList<BarButtonItem *> old = m_right;
    m_right = items;
    m_right.removeAll(nullptr);
    for (BarButtonItem *item : std::as_const(m_right))
        adopt(item);
    release(old, m_right);
    emit changed();
}

void NavigationItem::setBackBarButtonItem(BarButtonItem *item)
{
    if (m_back == item)
        return;
    BarButtonItem *old = m_back;
    m_back = item;
    adopt(item);
    if (old)
        release({old}, {});
    emit changed();
}

QString NavigationItem::backButtonTitle() const
{
    return m_back ? m_back->title() : m_title;
}

void NavigationItem::setHidesBackButton(bool hides)
{
    if (m_hidesBackButton == hides)
        return;
    m_hidesBackButton = hides;
    emit changed();
}
