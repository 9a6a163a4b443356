#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the place of the desktop for QDesktopServices::openUrl() while it lives: the links of the
// given schemes (by default http, https, mailto, sms and the store scheme) are recorded instead of
// being opened.
class DesktopUrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit DesktopUrlRecorder(QStringList schemes = {});
    ~DesktopUrlRecorder() override;

    QList<QUrl> urls;

public slots:
    void handle(const QUrl &url);

private:
    QStringList m_schemes;
};
