#pragma once

#include "Foundation/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>

class ImageView;
class QWidget;

// The launch picture: a full-screen picture shown for 4 s over the root screen when the client starts,
// kept current from the cache service's wallpaper request and stored in Documents/launchImage (a
// property list {"img": the picture's bytes, "url": its link, "imageUrl": its address}, mode 0600,
// written atomically) for the next start.
//
// Retries are bounded: at most one fetch retry and one download retry are pending at any time; each
// failure doubles the wait (from 60 s) and after kMaximumRetries failures in a row the chain rests
// until the next start, which tries afresh.
class LaunchImageManager : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kShowMs = 4000;
    static constexpr int kFadeMs = 300;
    static constexpr qint64 kRefreshDelayMs = 60 * 1000;
    static constexpr qint64 kFirstRetryMs = 60 * 1000;
    static constexpr int kMaximumRetries = 5;

    static LaunchImageManager *manager();

    QString imageURL() const { return m_imageURL; }
    QString tapURL() const { return m_tapURL; }
    QWidget *backgroundView() const { return m_backgroundView; }

    // Shows the stored picture over the root screen of the current window when there is one (hidden
    // after 4 s, asked again after 60 s), fetches the current picture now, and answers whether a picture
    // is shown. Each call starts the retry chains afresh.
    bool showLaunchImage();
    // Fades the picture out over 0.3 s, then removes it.
    void hideLaunchImage();
    // Asks the cache service for the current picture; a new address is downloaded.
    void fetchData();
    // Downloads imageURL and stores it for the next start.
    void downloadImage();
    // Removes the picture and opens tapURL in the web page screen.
    void openURL();

    // The stored record, or an empty map.
    static QVariantMap storedRecord();
    static QString storedPath();

private:
    explicit LaunchImageManager(QObject *parent = nullptr);
    void scheduleFetchRetry();
    void scheduleDownloadRetry();
    static qint64 backoff(int failures);
    // The size a picture's header declares; invalid when the bytes are no readable picture.
    static QSize headerSize(const QByteArray &bytes);
    // Decodes the picture on a worker at the size the view shows it (aspect fill), then shows it.
    static void decodeForView(const QByteArray &bytes, ImageView *view);

    QString m_imageURL;
    QString m_tapURL;
    QPointer<QWidget> m_backgroundView;
    Scheduler::TimerId m_pendingFetch = 0;
    Scheduler::TimerId m_pendingDownload = 0;
    int m_fetchFailures = 0;
    int m_downloadFailures = 0;
    bool m_fetching = false;
    bool m_downloading = false;
    quint64 m_launch = 0; // answers of an earlier launch are dropped
};
