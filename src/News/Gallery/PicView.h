#pragma once

#include "UI/RingProgressView.h"
#include "UI/ScrollView.h"

#include <QPointer>
#include <QVariantMap>

class ImageView;

// One zoomable picture (zoom 1.0 to 2.0, no indicators, no bouncing): it downloads its picture with a
// progress ring in its middle, fades the picture in, and zooms in to the double-tapped point and back
// out on the next double tap.
class PicView : public ScrollView
{
    Q_OBJECT
public:
    static constexpr int kRingSide = 40;
    static constexpr int kFadeInMs = 200;

    explicit PicView(QWidget *parent = nullptr);

    ImageView *imageView() const { return m_imageView; }
    // The ring while the picture downloads; null once the download ended.
    RingProgressView *progressView() const { return m_ring; }
    // Whether the picture arrived (a picture still downloading or that failed cannot be saved).
    bool hasImage() const;

    // Only "url" is read: the picture's address.
    void bindData(const QVariantMap &data);

    // A double tap at point (in this view): zooms in to it unless at the largest scale, else back out.
    void handleDoubleTap(const QPointF &point);
    bool isZoomed() const;
    void zoomToLocation(const QPointF &point);
    // The rectangle that fills the view at scale, centred on center.
    QRectF zoomRectForScale(qreal scale, const QPointF &center) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ImageView *m_imageView = nullptr;
    QPointer<RingProgressView> m_ring;
};
