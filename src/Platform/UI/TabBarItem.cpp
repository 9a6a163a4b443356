/*
 * Setters for a tab's title, images, rendering mode and badge text, each emitting changed() so
 * whatever shows the item can redraw; the image setters always emit, the others only when the
 * value differs.
 */
#include "TabBarItem.h"

TabBarItem::TabBarItem(QObject *parent) : QObject(parent) {}

TabBarItem::TabBarItem(const QString &title, const QIcon &image, const QIcon &selectedImage, QObject *parent)
    : QObject(parent), m_title(title), m_image(image), m_selectedImage(selectedImage)
{}

void TabBarItem::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void TabBarItem::setImage(const QIcon &image)
{
    m_image = image;
    emit changed();
}

void TabBarItem::setSelectedImage(const QIcon &image)
{
    m_selectedImage = image;
    emit changed();
}

void TabBarItem::setRenderingMode(RenderingMode mode)
{
    if (m_renderingMode == mode)
        return;
    m_renderingMode = mode;
    emit changed();
}

void TabBarItem::setBadgeValue(const QString &value)
{
    // QString's == counts a null and an empty string as equal, so the null check lets a switch
    // between the two still emit changed().
    if (m_badgeValue == value && m_badgeValue.isNull() == value.isNull())
        return;
    m_badgeValue = value;
    emit changed();
}
