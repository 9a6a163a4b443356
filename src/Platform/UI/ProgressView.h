#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class Animation;

// A horizontal progress bar: a rounded track filled from the left with the progress (0 to 1).
class ProgressView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    static constexpr int kAnimationMs = 200;
    static constexpr int kBarHeight = 2;

    explicit ProgressView(QWidget *parent = nullptr);

    qreal progress() const { return m_progress; }
    // Clamped to 0..1 (anything that is not a number gives 0); an animated change moves the fill over
    // kAnimationMs on the Scheduler's clock.
    void setProgress(qreal progress) { setProgress(progress, false); }
    void setProgress(qreal progress, bool animated);
    // The progress the bar is heading for (the end of a running animation).
    qreal targetProgress() const { return m_target; }

    QColor trackTintColor() const { return m_trackColor; }
    void setTrackTintColor(const QColor &color);
    QColor progressTintColor() const { return m_progressColor; }
    void setProgressTintColor(const QColor &color);

    QSize sizeHint() const override { return {150, kBarHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_progress = 0;
    qreal m_target = 0;
    QColor m_trackColor = QColor(182, 182, 182);
    QColor m_progressColor = QColor(0, 122, 255);
    QPointer<Animation> m_animation;
};
