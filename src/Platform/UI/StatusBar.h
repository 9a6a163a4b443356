#pragma once

#include <QObject>

// The application's status bar style (dark or light content) and its network activity indicator.
// Windows draw their 20 px status bar area in that style, with a small spinner mark at the left while
// the indicator is visible; nothing else depends on them.
class StatusBar : public QObject
{
    Q_OBJECT
public:
    enum Style { Default, Light }; // dark content, light content
    static constexpr int kHeight = 20;

    static StatusBar *instance();
    static void setStyle(Style style);
    static Style style();

    // A hidden status bar leaves its 20 px band to the screens (full-screen pictures).
    static void setHidden(bool hidden);
    static bool isHidden();

    static void setNetworkActivityIndicatorVisible(bool visible);
    static bool isNetworkActivityIndicatorVisible();

signals:
    void styleChanged(StatusBar::Style style);
    void networkActivityIndicatorVisibleChanged(bool visible);
    void hiddenChanged(bool hidden);

private:
    StatusBar() = default;
    Style m_style = Default;
    bool m_networkActivity = false;
    bool m_hidden = false;
};
