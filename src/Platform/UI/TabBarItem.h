#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

// The tab of a screen in a tab bar: title, image, selected image and badge.
class TabBarItem : public QObject
{
    Q_OBJECT
public:
    // Template images are drawn in the bar's colours (grey, or the tint colour when selected);
    // original images are drawn as they are.
    enum RenderingMode { Template, AlwaysOriginal };

    explicit TabBarItem(QObject *parent = nullptr);
    TabBarItem(const QString &title, const QIcon &image, const QIcon &selectedImage = {},
               QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QIcon image() const { return m_image; }
    void setImage(const QIcon &image);
    // Without a selected image the image is used in both states.
    QIcon selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QIcon &image);
    RenderingMode renderingMode() const { return m_renderingMode; }
    void setRenderingMode(RenderingMode mode);

    // The text of the red badge; an empty (or null) text shows no badge.
    QString badgeValue() const { return m_badgeValue; }
    void setBadgeValue(const QString &value);

signals:
    void changed();

private:
    QString m_title;
    QIcon m_image;
    QIcon m_selectedImage;
    RenderingMode m_renderingMode = Template;
    QString m_badgeValue;
};
