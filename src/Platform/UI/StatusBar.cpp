/*
 * Keeps the status bar state in one process-wide object made on first use. Each static setter
 * writes a field of that object and emits the matching signal from it, so listeners connect to
 * instance().
 */
#include "StatusBar.h"

StatusBar *StatusBar::instance()
{
    static StatusBar *bar = new StatusBar; // lives for the whole process
    return bar;
}

void StatusBar::setStyle(Style style)
{
    StatusBar *bar = instance();
    // Unlike the other setters, this one does not compare first, so setting the same style again
    // still emits styleChanged.
    bar->m_style = style;
    emit bar->styleChanged(style);
}

StatusBar::Style StatusBar::style()
{
    return instance()->m_style;
}

void StatusBar::setNetworkActivityIndicatorVisible(bool visible)
{
    StatusBar *bar = instance();
    if (bar->m_networkActivity == visible)
        return;
    bar->m_networkActivity = visible;
    emit bar->networkActivityIndicatorVisibleChanged(visible);
}

bool StatusBar::isNetworkActivityIndicatorVisible()
{
    return instance()->m_networkActivity;
}

void StatusBar::setHidden(bool hidden)
{
    StatusBar *bar = instance();
    if (bar->m_hidden == hidden)
        return;
    bar->m_hidden = hidden;
    emit bar->hiddenChanged(hidden);
}

bool StatusBar::isHidden()
{
    return instance()->m_hidden;
}
