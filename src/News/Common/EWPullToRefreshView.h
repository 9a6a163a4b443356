#pragma once

#include "UI/EdgeInsets.h"
#include "UI/ScrollView.h"

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class Label;
class QPainterPath;
class EWPullToRefreshImageView;

// The pull-to-refresh header of a list: a 50 pt strip just above the content of its scroll view
// (content y = -50). While the user pulls, a grey ring fills up; past the threshold the text asks to
// release; on release the header shows a turning loading picture, keeps itself in view by widening
// the scroll view's top inset, and runs its action. The list ends the loading state with
// stopAnimating(). Installed and reached through the functions of "UIScrollView+EWPullToRefresh.h".
class EWPullToRefreshView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(uint state READ state WRITE setState NOTIFY stateChanged)
public:
    enum State : uint { Stopped = 0, Triggered = 1, Loading = 2 };
    static constexpr qreal kHeight = 50;

    explicit EWPullToRefreshView(QWidget *parent = nullptr);
    ~EWPullToRefreshView() override;

    uint state() const { return m_state; }
    // Setting the current state again does nothing. Triggered -> loading runs the action, last.
    void setState(uint state);

    // Enters the loading state; from a list resting exactly at offset 0 (a start from code) it first
    // scrolls the header into view.
    void startAnimating();
    // Back to the stopped state; a start from code scrolls back to the original top inset.
    void stopAnimating();

    // The ring: a share of a full turn from the bottom of the circle, clockwise. A value outside
    // (0, 1] clears it.
    void setProgress(qreal progress);
    qreal progress() const { return m_progress; }
    bool showsProgressRing() const { return m_progress > 0 && m_progress <= 1; }
    // The ring's outline in the image view's coordinates (empty without a ring).
    QPainterPath progressPath() const;

    // Lists report their refreshes; nothing is shown.
    void setRefreshDate(const QDateTime &date)
    {
        m_lastRefreshDate = date;
        m_refreshDateSource = {};
    }
    // The date as the source gives it, read when it is first asked for: a list's appearance reads
    // nothing from the offline store for a date that nothing shows.
    void setRefreshDate(std::function<QDateTime()> source) { m_refreshDateSource = std::move(source); }
    void resetRefreshDate() {}
    QDateTime lastRefreshDate() const
    {
        if (m_refreshDateSource)
            m_lastRefreshDate = std::exchange(m_refreshDateSource, {})();
        return m_lastRefreshDate;
    }
    void setLastRefreshDate(const QDateTime &date) { setRefreshDate(date); }

    std::function<void()> pullToRefreshActionHandler() const { return m_actionHandler; }
    void setPullToRefreshActionHandler(std::function<void()> handler)
    {
        m_actionHandler = std::move(handler);
    }

    ScrollView *scrollView() const { return m_scrollView; }
    void setScrollView(ScrollView *scrollView) { m_scrollView = scrollView; }
    qreal originalTopInset() const { return m_originalTopInset; }
    void setOriginalTopInset(qreal inset) { m_originalTopInset = inset; }
    qreal originalBottomInset() const { return m_originalBottomInset; }
    void setOriginalBottomInset(qreal inset) { m_originalBottomInset = inset; }
    bool wasTriggeredByUser() const { return m_wasTriggeredByUser; }
    bool showsPullToRefresh() const { return m_showsPullToRefresh; }
    void setShowsPullToRefresh(bool shows) { m_showsPullToRefresh = shows; }

    // Observation of the scroll view's offset (and release), content size and frame.
    bool isObserving() const { return m_observing; }
    void startObserving();
    void stopObserving();

    // The 29 x 29 view of the loading picture and the ring, and the state text.
    QWidget *imageView() const;
    bool showsLoadingImage() const;
    Label *subTitleLabel() const { return m_subTitleLabel; }

    // The turning of the loading picture: a full turn every 0.5 s until stopped.
    void startRotateAnimation();
    void stopRotateAnimation();
    bool isRotating() const;

    // Top inset changes, animated over 0.3 s from the current value; the other insets stay as they are.
    void resetScrollViewContentInset();
    void setScrollViewContentInsetForLoading();
    void setScrollViewContentInset(const EdgeInsets &inset);

    // The picture shown while loading.
    static QPixmap loadingImage();

    // The header's frame in its scroll view's content: x 0, y -50, the given width, height 50.
    static QRectF frameForWidth(qreal width);

signals:
    void stateChanged(uint state);

protected:
    bool event(QEvent *event) override;

private:
    void layoutSubviews();
    void placeInScrollView(qreal width);
    void scrollViewDidScroll(qreal y);
    void setTopInsetNow(qreal top);

    uint m_state = Stopped;
    std::function<void()> m_actionHandler;
    QPointer<ScrollView> m_scrollView;
    qreal m_originalTopInset = 0;
    qreal m_originalBottomInset = 0;
    bool m_wasTriggeredByUser = true;
    bool m_observing = false;
    bool m_showsPullToRefresh = false;
    qreal m_progress = 0;
    mutable QDateTime m_lastRefreshDate;
    mutable std::function<QDateTime()> m_refreshDateSource;
    quint64 m_insetAnimation = 0; // the newest top inset change; older animation steps stand down
    QList<QMetaObject::Connection> m_observations;

    EWPullToRefreshImageView *m_imageView = nullptr;
    Label *m_subTitleLabel = nullptr;
};
