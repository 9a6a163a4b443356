#pragma once

#include <QObject>

// The application's status bar style (dark or light content). Windows draw their 20 px status bar area
// in it; nothing else depends on it.
class StatusBar : public QObject
{
    Q_OBJECT
public:
    enum Style { Default, Light }; // dark content, light content
    static constexpr int kHeight = 20;

    static StatusBar *instance();
    static void setStyle(Style style);
    static Style style();

signals:
    void styleChanged(StatusBar::Style style);

private:
    StatusBar() = default;
    Style m_style = Default;
};
