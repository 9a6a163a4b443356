#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class Animation;

// A spinning activity indicator: twelve spokes that fade round once a second.
class ActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    enum Style { WhiteLarge, White, Gray }; // 37 px, 20 px, 20 px

    explicit ActivityIndicator(Style style = White, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    void setStyle(Style style);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // While stopped the indicator is hidden (true by default).
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QColor m_color;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    int m_phase = 0;
    QPointer<Animation> m_spin;
};
