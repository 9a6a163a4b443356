#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class ImageView;
class QWidget;

// Small helpers of the interface kit.
class JVCommon
{
public:
    JVCommon() = delete;

    // The value of a query parameter of url: name (with or without a trailing "=") must stand at the
    // very start or right after "?", "&" or "#" at its first occurrence; the value runs to the next
    // "&" or the end and is returned with its percent escapes decoded as UTF-8. A null string when the
    // parameter is not found.
    static QString getParamValueFromUrl(const QString &url, const QString &paramName);
    // An image view with that frame and background colour.
    static ImageView *getImageViewWithFrame(const QRectF &frame, const QColor &backgroundColor,
                                            QWidget *parent = nullptr);
};
