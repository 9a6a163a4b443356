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
//
// A picture loaded by address in a scaling mode is decoded at the size the view fills (in device pixels),
// not at its own size when that is larger; when the view grows past that size, the picture is decoded
// again for the new size, the smaller one staying on screen meanwhile.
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
    // A view laid out with no room (a width or height of 0) asks for nothing until it is given room.
    void setImageWithURL(const QString &address, const QPixmap &placeholder = QPixmap(),
                         ImageLoader::Options options = ImageLoader::NoOption,
                         ImageLoader::Progress progress = {}, ImageLoader::Completion completed = {});
    void cancelCurrentImageLoad();
    // Whether pictures loaded by address are decoded at the view's size (default) or whole, e.g. for a
    // view that is zoomed by scaling its pixels.
    bool decodesAtViewSize() const { return m_decodesAtViewSize; }
    void setDecodesAtViewSize(bool atViewSize) { m_decodesAtViewSize = atViewSize; }
    // The address last given to setImageWithURL() ("" after setImage()).
    QString imageURL() const { return m_imageURL; }
    bool isLoadingImage() const;

    // Where the picture is drawn in the view's coordinates for the current mode.
    QRectF imageRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showImage(const QPixmap &image);
    // Whether a picture loaded by address is decoded for the view's size (a scaling mode).
    bool decodesForCover() const;
    // The size in device pixels the picture must cover, or an empty size for the whole picture.
    QSize coverSize() const;
    // Loads the picture again when the one shown was decoded for a cover smaller than it needs now.
    void reloadIfTooSmall();
    // Starts the load of m_imageURL with the callbacks kept for it.
    void startLoad();
    // Whether the view has been laid out with no room to show a picture in.
    bool hasNoRoom() const;

    QPixmap m_image;
    QString m_imageURL;
    ImageLoader::Token m_loadToken = 0;
    // A load waiting for the view to be given room, with its callbacks.
    bool m_waitsForRoom = false;
    ImageLoader::Progress m_waitingProgress;
    ImageLoader::Completion m_waitingCompleted;
    ImageLoader::Options m_loadOptions;
    QSize m_loadCover; // what the picture shown (or loading) was asked to cover; empty: whole
    bool m_decodesAtViewSize = true;
    ContentMode m_contentMode = ScaleToFill;
    int m_fadeInMs = 0;
    qreal m_imageOpacity = 1.0;
    QPointer<Animation> m_fade;
    QColor m_backgroundColor;
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
};
