/*
 * A pull-to-refresh header placed above a ScrollView's content and driven by the states Stopped,
 * Triggered and Loading. Once startObserving connects to the scroll view, each offset change runs
 * scrollViewDidScroll. That method draws the progress ring while the user pulls, switches to
 * Triggered past the threshold, and switches to Loading on release. Loading shows the turning
 * image, animates the top inset open and calls the action handler. stopAnimating returns to
 * Stopped and animates the original top inset back. The private image view paints the picture and
 * the ring, both rotated by the loop animation's angle.
 */
#include "EWPullToRefreshView.h"

#include "UI/Animation.h"
#include "UI/Label.h"
#include "UI/ScrollView.h"
#include "UI/Window.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSvgRenderer>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr int kImageSize = 29;
constexpr qreal kRingWidth = 3.5;
const QColor kRingColor(168, 168, 168);
constexpr int kTurnMs = 500;
constexpr int kInsetMs = 300;
// Image and label side by side, centred on the screen.
constexpr int kContentWidth = 129;
constexpr int kContentTop = 16;
constexpr int kLabelWidth = 100;

// Label text for each state; any value other than Triggered and Loading, Stopped included, gets
// the pull prompt.
QString textForState(uint state)
{
    switch (state) {
    case EWPullToRefreshView::Triggered:
        return QStringLiteral("松开即可刷新...");
    case EWPullToRefreshView::Loading:
        return QStringLiteral("数据加载中...");
    default:
        return QStringLiteral("下拉刷新...");
    }
}
} // namespace

// The image view of the header: the loading picture and the progress ring, both turning with the
// view's rotation.
class EWPullToRefreshImageView : public QWidget
{
public:
    explicit EWPullToRefreshImageView(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setImage(const QPixmap &image)
    {
        m_image = image;
        update();
    }
    bool hasImage() const { return !m_image.isNull(); }

    void setRing(const QPainterPath &path)
    {
        m_ring = path;
        update();
    }
    QPainterPath ring() const { return m_ring; }

    void startRotation()
    {
        // A second start while a loop runs is ignored, so loops never stack.
        if (m_rotation)
            return;
        m_rotation = Animation::loop(
            kTurnMs,
            [this](qreal progress) {
                // progress runs from 0 to 1 over each 500 ms turn; for example, 0.25 gives a
                // quarter turn, π/2.
                m_angle = 2 * M_PI * progress;
                update();
            },
            this);
    }
    void stopRotation()
    {
        if (m_rotation)
            m_rotation->stop();
        m_rotation = nullptr;
        m_angle = 0;
        update();
    }
    bool isRotating() const { return !m_rotation.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = QRectF(rect()).center();
        p.translate(centre);
        // Rotates about the widget's centre: translate there, rotate, then translate back.
        p.rotate(qRadiansToDegrees(m_angle));
        p.translate(-centre);
        if (!m_image.isNull())
            p.drawPixmap(rect(), m_image);
        if (!m_ring.isEmpty()) {
            QPen pen(kRingColor, kRingWidth);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(m_ring);
        }
    }

private:
    QPixmap m_image;
    QPainterPath m_ring;
    QPointer<Animation> m_rotation;
    qreal m_angle = 0;
};

EWPullToRefreshView::EWPullToRefreshView(QWidget *parent) : QWidget(parent)
{
    // As wide as the screen at first; placeInScrollView later gives the frame the scroll view's
    // width.
    resize(Window::screenSize().width(), int(kHeight));
    m_imageView = new EWPullToRefreshImageView(this);
    m_subTitleLabel = new Label(this);
    m_subTitleLabel->setFontSize(13);
    m_subTitleLabel->setTextColor(QColor(170, 170, 170));
    m_subTitleLabel->setAlignment(Qt::AlignCenter);
    m_subTitleLabel->setBackgroundColor(Qt::transparent);
    m_subTitleLabel->setText(textForState(Stopped));
    layoutSubviews();
}

EWPullToRefreshView::~EWPullToRefreshView()
{
    stopObserving();
}

QRectF EWPullToRefreshView::frameForWidth(qreal width)
{
    // The negative y puts the header just above the content's top, visible only while the content
    // is pulled down.
    return QRectF(0, -kHeight, width, kHeight);
}

QWidget *EWPullToRefreshView::imageView() const
{
    return m_imageView;
}

bool EWPullToRefreshView::showsLoadingImage() const
{
    return m_imageView->hasImage();
}

bool EWPullToRefreshView::isRotating() const
{
    return m_imageView->isRotating();
}

QPainterPath EWPullToRefreshView::progressPath() const
{
    return m_imageView->ring();
}

QPixmap EWPullToRefreshView::loadingImage()
{
    static QPixmap image;
    if (image.isNull()) {
        QSvgRenderer renderer(QStringLiteral(":/pullToRefresh.svg"));
        // Rendered at twice the point size with device pixel ratio 2, so the 29-point image stays
        // sharp on high-density screens.
        QImage drawn(kImageSize * 2, kImageSize * 2, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter p(&drawn);
        renderer.render(&p);
        p.end();
        drawn.setDevicePixelRatio(2);
        image = QPixmap::fromImage(drawn);
    }
    return image;
}

void EWPullToRefreshView::layoutSubviews()
{
    const int left = (Window::screenSize().width() - kContentWidth) / 2;
    m_imageView->setGeometry(left, kContentTop, kImageSize, kImageSize);
    m_subTitleLabel->setGeometry(left + kImageSize, kContentTop, kLabelWidth, kImageSize);
}

void EWPullToRefreshView::placeInScrollView(qreal width)
{
    // Only while the header still sits in the scroll view's content; once it has been moved
    // elsewhere, its frame is left alone.
    if (m_scrollView && parentWidget() == m_scrollView->contentView())
        m_scrollView->setContentFrame(this, frameForWidth(width));
}

void EWPullToRefreshView::setState(uint state)
{
    // A repeated state does nothing, so the action below runs once per change from Triggered to
    // Loading.
    if (state == m_state)
        return;
    const uint previous = m_state;
    m_state = state;
    layoutSubviews();
    switch (state) {
    case Stopped:
        m_imageView->setImage(QPixmap());
        setProgress(0);
        stopRotateAnimation();
        resetScrollViewContentInset();
        break;
    case Triggered:
        m_imageView->setImage(QPixmap());
        break;
    case Loading:
        setProgress(0);
        m_imageView->setImage(loadingImage());
        startRotateAnimation();
        setScrollViewContentInsetForLoading();
        break;
    default:
        break;
    }
    m_subTitleLabel->setText(textForState(state));
    emit stateChanged(state);
    // The action runs only on a change from Triggered to Loading, as after a release or
    // refreshRequested. startAnimating from Stopped shows loading without calling it.
    if (state == Loading && previous == Triggered && m_actionHandler) {
        // Copied first, so the handler may replace m_actionHandler while it runs.
        const auto action = m_actionHandler;
        action();
    }
}

void EWPullToRefreshView::startAnimating()
{
    // At the very top, the view scrolls itself to reveal the header, and stopAnimating will scroll
    // it back. Otherwise the user's pull is taken to have shown the header, and it is left where
    // it is.
    if (m_scrollView && std::abs(m_scrollView->contentOffset().y()) < FLT_EPSILON) {
        m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), -height()), true);
        m_wasTriggeredByUser = false;
    } else {
        m_wasTriggeredByUser = true;
    }
    setState(Loading);
}

void EWPullToRefreshView::stopAnimating()
{
    setState(Stopped);
    if (!m_wasTriggeredByUser && m_scrollView)
        m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x(), -m_originalTopInset), true);
}

void EWPullToRefreshView::setProgress(qreal progress)
{
    m_progress = progress;
    QPainterPath path;
    // Progress outside (0, 1] leaves an empty path, so no ring is drawn.
    if (progress > 0 && progress <= 1) {
        // Example: radius 29/2 - 3.5 = 11, centred at (14.5, 14.5); progress 0.5 draws half of
        // that circle.
        const qreal radius = kImageSize / 2.0 - kRingWidth;
        const QPointF centre(kImageSize / 2.0, kImageSize / 2.0);
        const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        // From the bottom of the circle, clockwise on screen (negative angles in Qt's convention).
        path.arcMoveTo(circle, -90);
        path.arcTo(circle, -90, -360 * progress);
    }
    m_imageView->setRing(path);
}

void EWPullToRefreshView::startRotateAnimation()
{
    m_imageView->startRotation();
}

void EWPullToRefreshView::stopRotateAnimation()
{
    m_imageView->stopRotation();
}

void EWPullToRefreshView::resetScrollViewContentInset()
{
    if (!m_scrollView)
        return;
    EdgeInsets inset = m_scrollView->contentInset();
    inset.top = m_originalTopInset;
    setScrollViewContentInset(inset);
}

void EWPullToRefreshView::setScrollViewContentInsetForLoading()
{
    if (!m_scrollView)
        return;
    const qreal y = m_scrollView->contentOffset().y();
    EdgeInsets inset = m_scrollView->contentInset();
    // Clamped between 0 and the header's height plus the original inset. For example, with no
    // original inset, an offset of -30 opens 30 points, and a deeper pull is capped at the
    // header's height.
    inset.top = std::min(std::max(-y, qreal(0)), m_originalTopInset + height());
    setScrollViewContentInset(inset);
}

void EWPullToRefreshView::setScrollViewContentInset(const EdgeInsets &inset)
{
    if (!m_scrollView)
        return;
    // Only the top inset moves: the others may change meanwhile (infinite scrolling's footer).
    const quint64 change = ++m_insetAnimation;
    // Each call takes a new number. Frames of an older animation then see a different
    // m_insetAnimation and stop, so only the newest animation moves the inset.
    const qreal from = m_scrollView->contentInset().top;
    const qreal to = inset.top;
    Animation::animate(
        kInsetMs, 0, Animation::EaseInOut,
        [this, change, from, to](qreal t) {
            if (change != m_insetAnimation || !m_scrollView)
                return;
            EdgeInsets now = m_scrollView->contentInset();
            // Interpolated from the top inset at the time of the call; for example, going from 0
            // to 60, t = 0.5 sets 30.
            now.top = from + (to - from) * t;
            m_scrollView->setContentInset(now);
        },
        {}, this);
}

void EWPullToRefreshView::setTopInsetNow(qreal top)
{
    ++m_insetAnimation; // a running inset animation stands down
    // Requires a scroll view; its only caller, scrollViewDidScroll, returns early when there is
    // none.
    EdgeInsets inset = m_scrollView->contentInset();
    // The counter is bumped before this early return, so even an unchanged inset cancels a running
    // animation.
    if (inset.top == top)
        return;
    inset.top = top;
    m_scrollView->setContentInset(inset);
}

void EWPullToRefreshView::startObserving()
{
    // Needs the scroll view set and runs only once; a second call adds no duplicate connections.
    if (m_observing || !m_scrollView)
        return;
    ScrollView *sv = m_scrollView;
    // Each connection is kept, so stopObserving undoes exactly these and leaves other connections
    // between the two objects alone.
    m_observations << connect(sv, &ScrollView::contentOffsetChanged, this,
                              [this](const QPointF &offset) { scrollViewDidScroll(offset.y()); });
    // A release moves no offset by itself: the step runs again with the dragging ended.
    m_observations << connect(sv, &ScrollView::draggingChanged, this, [this](bool dragging) {
        if (!dragging && m_scrollView)
            scrollViewDidScroll(m_scrollView->contentOffset().y());
    });
    // The wheel pulled past the top and the refresh key refresh as a pull does.
    sv->setRefreshable(true);
    m_observations << connect(sv, &ScrollView::refreshRequested, this, [this] {
        // A refresh request while already triggered or loading is ignored.
        if (m_state != Stopped)
            return;
        setState(Triggered);
        // Going through Triggered first makes the following change to Loading call the action
        // handler.
        startAnimating();
    });
    m_observations << connect(sv, &ScrollView::contentSizeChanged, this, [this] {
        layoutSubviews();
        placeInScrollView(width());
    });
    // The header spans its scroll view's width.
    m_observations << connect(sv, &ScrollView::frameChanged, this, [this](const QRectF &frame) {
        layoutSubviews();
        placeInScrollView(frame.width());
    });
    m_observing = true;
}

void EWPullToRefreshView::stopObserving()
{
    for (const QMetaObject::Connection &c : std::as_const(m_observations))
        disconnect(c);
    m_observations.clear();
    m_observing = false;
    // Refresh requests are turned off again, so the scroll view stops offering them.
    if (m_scrollView)
        m_scrollView->setRefreshable(false);
}

void EWPullToRefreshView::scrollViewDidScroll(qreal y)
{
    if (!m_scrollView)
        return;
    // The offset past which a release refreshes; for example, a 60-high header with no original
    // inset gives -60.
    const qreal threshold = -height() - m_originalTopInset;
    const bool dragging = m_scrollView->isDragging();
    switch (m_state) {
    case Loading:
        // While loading, the inset follows the pull at once, within the same bounds as
        // setScrollViewContentInsetForLoading.
        setTopInsetNow(std::min(std::max(-y, qreal(0)), m_originalTopInset + height()));
        break;
    case Triggered:
        if (!dragging) {
            // A release while triggered starts loading, whatever the offset.
            setState(Loading);
        } else if (y >= threshold && y < 0) {
            setState(Stopped);
            setProgress((y + 25) / (threshold + 25));
        }
        break;
    case Stopped:
        // Crossing the threshold triggers only while dragging, so a deceleration past it does not.
        if (y < threshold && dragging) {
            setState(Triggered);
            setProgress(1);
        } else if (y >= threshold && y < 0) {
            // Example: threshold -60 and y = -40 give (-40 + 25) / (-60 + 25) = 15/35 ≈ 0.43.
            // Offsets between -25 and 0 give zero or less, so no ring is drawn.
            setProgress((y + 25) / (threshold + 25));
        }
        break;
    default:
        break;
    }
}

bool EWPullToRefreshView::event(QEvent *event)
{
    // Leaving the scroll view ends the observation (a hidden header observes nothing anyway).
    if (event->type() == QEvent::ParentChange && m_observing &&
        (!m_scrollView || parentWidget() != m_scrollView->contentView()))
        stopObserving();
    return QWidget::event(event);
}
