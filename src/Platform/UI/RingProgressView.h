#pragma once

#include "UI/ProgressAnimator.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class Animation;

// A circular progress view: a ring whose arc grows clockwise from the top with the progress (0 to 1)
// over a faint track. The ring's thickness is a ratio of the view's smaller side. Shown while a
// picture downloads, fed by the image loader's progress reports.
class RingProgressView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    static constexpr int kAnimationMs = 200;

    explicit RingProgressView(QWidget *parent = nullptr);

    qreal progress() const { return m_animator.value(); }
    // Clamped to 0..1; an animated change moves the arc over kAnimationMs (on the Scheduler's clock).
    void setProgress(qreal progress) { setProgress(progress, false); }
    void setProgress(qreal progress, bool animated);
    // The progress of received out of expected bytes: nothing happens while expected is below 1 byte.
    void setProgressOfBytes(qint64 received, qint64 expected, bool animated = true);

    qreal thicknessRatio() const { return m_thicknessRatio; }
    void setThicknessRatio(qreal ratio);
    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor &color);
    QColor progressColor() const { return m_progressColor; }
    void setProgressColor(const QColor &color);

    // The progress the view is heading for (the end of a running animation).
    qreal targetProgress() const { return m_animator.target(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProgressAnimator m_animator;
    qreal m_thicknessRatio = 0.1;
    QColor m_trackColor = QColor(255, 255, 255, 60);
    QColor m_progressColor = Qt::white;
};
