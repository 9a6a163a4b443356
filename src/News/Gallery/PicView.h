#pragma once

#include "UI/RingProgressView.h"
#include "UI/ScrollView.h"

#include <QPointer>
#include <QVariantMap>

class ImageView;

// One zoomable picture (zoom 1.0 to 2.0, no indicators, no bouncing): it downloads its picture with a
// progress ring in its middle, fades the picture in, and zooms in to the double-tapped point and back
// out on the next double tap. The view takes its own presses and tells of them: tapped() at once on
// each click that is no drag, singleTapped() once the double-click time has passed without a second
// click, and longPressed() when a press is held still for kLongPressMs (that press is then no tap).
class PicView : public ScrollView
{
    Q_OBJECT
public:
    static constexpr int kRingSide = 40;
    static constexpr int kFadeInMs = 200;
    static constexpr int kLongPressMs = 500;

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

signals:
    void tapped();
    void singleTapped();
    void longPressed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void doubleTapped(const QPointF &point);
    void cancelPendingTap();
    void cancelPendingLongPress();

    QPointF m_pressPosition;
    bool m_tapCandidate = false;
    quint64 m_pendingTap = 0;
    quint64 m_pendingLongPress = 0;
    ImageView *m_imageView = nullptr;
    QPointer<RingProgressView> m_ring;
};
