/*
 * Holds a bar button's title or icon, style, tint, enabled state and handler, or instead a custom
 * widget that it owns. Each setter emits changed() so whatever draws the item can refresh, and
 * trigger() runs the handler before emitting triggered().
 */
#include "BarButtonItem.h"

#include <QWidget>

BarButtonItem::BarButtonItem(const QString &title, Style style, Handler handler, QObject *parent)
    : QObject(parent), m_title(title), m_style(style), m_handler(std::move(handler))
{}

BarButtonItem::BarButtonItem(const QIcon &icon, Style style, Handler handler, QObject *parent)
    : QObject(parent), m_icon(icon), m_style(style), m_handler(std::move(handler))
{}

BarButtonItem::BarButtonItem(QWidget *customView, QObject *parent) : QObject(parent), m_customView(customView)
{
    // A custom view with no parent yet is kept hidden; one that already has a parent keeps its
    // visibility.
    if (customView && !customView->parent())
        customView->hide();
}

BarButtonItem::~BarButtonItem()
{
    // The item deletes its custom view even after it was reparented elsewhere; if the view is
    // already gone, the QPointer gives null and nothing is deleted.
    delete m_customView.data();
}

void BarButtonItem::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void BarButtonItem::setIcon(const QIcon &icon)
{
    m_icon = icon;
    emit changed();
}

void BarButtonItem::setStyle(Style style)
{
    m_style = style;
    emit changed();
}

void BarButtonItem::setTintColor(const QColor &color)
{
    m_tintColor = color;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // A custom view's own enabled state follows the item.
    if (m_customView)
        m_customView->setEnabled(enabled);
    emit changed();
}

void BarButtonItem::trigger()
{
    // A disabled item runs no handler and emits no triggered().
    if (!m_enabled)
        return;
    if (m_handler) {
        Handler handler = m_handler; // the handler may replace itself
        handler();
    }
    emit triggered();
}
