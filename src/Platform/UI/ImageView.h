#pragma once

#include "Network/ImageLoader.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class Animation;

// Shows a picture in one of the content modes below (scale to fill, aspect fit, aspect fill, ...), optionally
// fading it in when it is set, with an optional background colour, rounded corners and border.
class ImageView : public QWidget
{
    Q_OBJECT
public:
    // Center and Top draw the picture at its own size, centred or centred along the top edge.
    enum ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QPixmap &image, QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    void setImage(const QImage &image);
    bool hasImage() const { return !m_image.isNull(); }

    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);

    // When above 0, a picture set later fades in over this many milliseconds.
    int fadeInDuration() const { return m_fadeInMs; }
    void setFadeInDuration(int ms) { m_fadeInMs = ms; }

    void setBackgroundColor(const QColor &color);
    void setCornerRadius(qreal radius);
    void setBorder(qreal width, const QColor &color);

    // Loads the picture at address through ImageLoader::shared(), showing placeholder (or nothing)
    // until it arrives. A new call, cancelCurrentImageLoad() or the view's destruction cancels the
    // load before it, so a picture that arrives for an address the view no longer shows is dropped.
    // completed runs once with the picture (null when the load failed), unless the load is cancelled.
    void setImageWithURL(const QString &address, const QPixmap &placeholder = QPixmap(),
                         ImageLoader::Options options = ImageLoader::NoOption,
                         ImageLoader::Progress progress = {}, ImageLoader::Completion completed = {});
    void cancelCurrentImageLoad();
    // The address last given to setImageWithURL() ("" after setImage()).
    QString imageURL() const { return m_imageURL; }
    bool isLoadingImage() const;

    // Where the picture is drawn in the view's coordinates for the current mode.
    QRectF imageRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showImage(const QPixmap &image);

    QPixmap m_image;
    QString m_imageURL;
    ImageLoader::Token m_loadToken = 0;
    ContentMode m_contentMode = ScaleToFill;
    int m_fadeInMs = 0;
    qreal m_imageOpacity = 1.0;
    QPointer<Animation> m_fade;
    QColor m_backgroundColor;
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
};
