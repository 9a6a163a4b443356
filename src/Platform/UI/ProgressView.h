#pragma once

#include "UI/ProgressAnimator.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

// A thin horizontal progress bar: a track with a filled part from the left for the progress (0 to 1).
class ProgressView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 250;
    static constexpr int kHeight = 2;

    explicit ProgressView(QWidget *parent = nullptr);

    qreal progress() const { return m_animator.value(); }
    // Clamped to 0..1; an animated change moves the bar over kAnimationMs (on the Scheduler's clock).
    void setProgress(qreal progress, bool animated = false);
    // The progress the bar is heading for (the end of a running animation).
    qreal targetProgress() const { return m_animator.target(); }

    void setProgressTintColor(const QColor &color);
    void setTrackTintColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProgressAnimator m_animator;
    QColor m_progressColor = QColor(0, 122, 255);
    QColor m_trackColor = QColor(183, 183, 183);
};
