#include "JVCommon.h"

#include "UI/ImageView.h"

#include <QUrl>

QString JVCommon::getParamValueFromUrl(const QString &url, const QString &paramName)
{
    QString name = paramName;
    if (!name.endsWith(QLatin1Char('=')))
        name += QLatin1Char('=');
    const qsizetype at = url.indexOf(name);
    if (at < 0)
        return {};
    if (at > 0) {
        const QChar before = url.at(at - 1);
        if (before != QLatin1Char('?') && before != QLatin1Char('&') && before != QLatin1Char('#'))
            return {};
    }
    const qsizetype start = at + name.size();
    qsizetype end = url.indexOf(QLatin1Char('&'), start);
    if (end < 0)
        end = url.size();
    const QString value = QUrl::fromPercentEncoding(url.mid(start, end - start).toUtf8());
    return value.isNull() ? QStringLiteral("") : value;
}

ImageView *JVCommon::getImageViewWithFrame(const QRectF &frame, const QColor &backgroundColor,
                                           QWidget *parent)
{
    auto *view = new ImageView(parent);
    view->setGeometry(frame.toRect());
    view->setBackgroundColor(backgroundColor);
    return view;
}
