#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

#include "ImageDiskCache.h"

class QNetworkAccessManager;
class QNetworkReply;

// Loads pictures by address for every image view of the client.
//
// - Only http(s) addresses are fetched; any other address (a file path, "file:", "qrc:", "data:") is a
//   failed load, reported on the next pass of the main loop. Nothing is ever read from a local path.
// - A picture is looked up in the memory cache (decoded pictures, bounded by bytes), then in the disk
//   cache (the downloaded bytes under the data folder's image cache, bounded by bytes), then fetched
//   through the access manager given by setNetworkAccessManager() (the shared HTTP client's).
// - Only JPEG, PNG and GIF pictures are decoded, their format told from the bytes: any other (an SVG,
//   whose images name other files; a bitmap, an icon) is a failed load.
// - Disk cache entries are read on worker threads of their own, and pictures decoded on two decoder
//   threads (shared by every loader of the process), so a lookup never waits behind a decoding. A
//   decoding has an allocation limit and a bound on its work: a picture that declares more than
//   kMaximumDeclaredPixels, or whose decoding would allocate more than kAllocationLimitMB, or that is
//   corrupt or cut off anywhere, or that would cost more work than its size calls for (a JPEG of more
//   than maximumScans() scans, a PNG whose compressed data inflates past what its header calls for, a
//   GIF frame far larger than its screen), is a failed load and is never stored; so is a download
//   larger than kMaximumDownloadBytes, and a disk cache entry that large is removed unread. A picture
//   larger than maximumDecodeSize() is decoded scaled down to fit it (aspect kept).
// - A decoding nobody waits for any more (every request cancelled, or the loader destroyed) stops at
//   its next step; destroying the loader waits for no decoding.
// - A request may name the size it fills on screen (its cover, in pixels): a larger picture is then
//   decoded scaled down to the smallest size that still covers it (aspect kept), so a 640 x 360 banner
//   shown 375 pixels wide holds 375 x 211 pixels. The memory cache keeps one picture per address, the
//   largest decoded so far; it answers every request that it covers, and a request that needs more
//   (or the whole picture) decodes the bytes again (from the disk cache, without a transfer).
// - One transfer per address is in flight however many requests ask for it; each request gets the
//   progress (received, expected; expected is -1 when unknown) and exactly one completion, with the
//   picture or a null image, unless it is cancelled first. A cancelled request hears nothing; a
//   transfer that nobody wants any more is aborted.
// - Completions run on the main thread. A picture found in the memory cache completes at once, inside
//   load(); every other completion comes later from the event loop.
class ImageLoader : public QObject
{
    Q_OBJECT
public:
    enum Option {
        NoOption = 0,
        // The transfer may be answered by the access manager's own HTTP cache (the URL cache).
        UseURLCache = 4,
    };
    Q_DECLARE_FLAGS(Options, Option)

    enum class CacheType { None, Memory, Disk };

    using Token = quint64;
    using Progress = std::function<void(qint64 received, qint64 expected)>;
    // image is null when the load failed.
    using Completion = std::function<void(const QImage &image, const QUrl &url, CacheType cacheType)>;

    static constexpr qint64 kDefaultMemoryCapacity = 32ll * 1024 * 1024;
    static constexpr qint64 kDefaultDiskCapacity = 100ll * 1024 * 1024;
    static constexpr int kAllocationLimitMB = 128;
    static constexpr qint64 kMaximumDeclaredPixels = 64ll * 1024 * 1024;
    // A picture whose download grows past this is a failed load.
    static constexpr qint64 kMaximumDownloadBytes = 32ll * 1024 * 1024;

    // The loader of the application: made at first use on the main thread, its disk cache in
    // DataFolder::imageCache() as it is when the disk is first used (unless set).
    static ImageLoader *shared();

    // A loader of its own with its disk cache in diskCacheFolder (tests, benchmarks); an empty folder
    // means DataFolder::imageCache() at first use.
    explicit ImageLoader(const QString &diskCacheFolder, QObject *parent = nullptr);
    ~ImageLoader() override;

    // The access manager that fetches the pictures (not owned). Without one the loader makes its own.
    void setNetworkAccessManager(QNetworkAccessManager *manager);
    QNetworkAccessManager *networkAccessManager();

    // Starts or joins the load of an address. With a context object, the request is cancelled when
    // the context is destroyed. cover: the size in pixels the picture fills on screen, or an empty
    // size for the whole picture. Returns a token for cancel() (0 when the request completed inside
    // the call).
    Token load(const QString &address, Options options, Progress progress, Completion completion,
               QObject *context = nullptr, const QSize &cover = QSize());
    Token load(const QString &address, Completion completion, QObject *context = nullptr)
    {
        return load(address, NoOption, {}, std::move(completion), context);
    }
    // The request hears nothing more; the transfer stops when no request wants it any more.
    void cancel(Token token);
    bool isPending(Token token) const;

    // Transfers and decodings in flight.
    int activeLoadCount() const { return int(m_jobs.size()); }

    // The decoded picture in the memory cache (possibly decoded scaled down for a cover), or a null
    // image.
    QImage cachedImage(const QString &address) const;
    // The downloaded bytes of a picture in the disk cache, or empty (e.g. to save the picture as it
    // was sent).
    QByteArray cachedBytes(const QString &address) const;

    // Largest decoded picture, in pixels; larger pictures are scaled down to fit (default 2560 x 2560).
    QSize maximumDecodeSize() const { return m_maximumDecodeSize; }
    void setMaximumDecodeSize(const QSize &size) { m_maximumDecodeSize = size; }

    // Memory cache: decoded pictures, bounded by their bytes.
    qint64 memoryCapacity() const;
    void setMemoryCapacity(qint64 bytes);
    qint64 memoryCost() const;
    void clearMemory();

    // Disk cache: downloaded bytes, bounded by their size on disk.
    QString diskCacheFolder() const;
    void setDiskCacheFolder(const QString &folder);
    qint64 diskCapacity() const;
    void setDiskCapacity(qint64 bytes);
    qint64 diskCacheSize() const;
    void clearDisk();

    // Scans a JPEG's decoding may read (default kMaximumScans): each costs a pass over the whole picture.
    int maximumScans() const { return m_maximumScans; }
    void setMaximumScans(int scans) { m_maximumScans = scans; }

    // The bounds of one decoding and the work it did.
    struct DecodeWork
    {
        // Set from any thread: the decoding stops at its next step, with a null image.
        std::atomic<bool> stop{false};
        int maximumScans = kMaximumScans;
        // Out: the JPEG scans read, the bytes of PNG image data inflated to check its stream, and the
        // pixels the picture's decoder was set to produce (0 when the bytes were refused before it).
        int scans = 0;
        qint64 inflatedBytes = 0;
        qint64 decodedPixels = 0;
    };
    static constexpr int kMaximumScans = 100;

    // Decodings running on the decoder threads of the process.
    static int decodingsUnderWay();

    // Whether an address is one the loader fetches (http or https with a host).
    static bool isLoadableAddress(const QUrl &url);

    // Decodes picture bytes as the loader does (allocation limit, declared size, scaling down to
    // maximumSize, and further down to the smallest size covering cover when that is not empty). A
    // null image when the bytes are no picture or too large. *reduced tells whether the cover made
    // the picture smaller than a decoding without one.
    // work: the bounds of the decoding (and its stop), filled with the work done; without it the
    // default bounds hold.
    static QImage decode(const QByteArray &bytes, const QSize &maximumSize, const QSize &cover = QSize(),
                         bool *reduced = nullptr, DecodeWork *work = nullptr);
    // The size a picture's header declares when the bytes are of a format the loader decodes (read
    // from the header alone: the bytes may be its first part only), or an invalid size.
    static QSize declaredSize(const QByteArray &bytes);
    // Whether picture bytes are of a format the loader decodes (JPEG, PNG, GIF, told from the bytes)
    // and all there, as far as their structure tells (decode() checks this: the JPEG and GIF decoders
    // do not refuse a cut-off picture by themselves; the PNG decoder refuses image data that ends
    // early).
    static bool isWhole(const QByteArray &bytes);

signals:
    // After a picture was stored in the memory cache.
    void imageCached(const QUrl &url);

private:
    struct Request
    {
        Token token = 0;
        Progress progress;
        Completion completion;
        QPointer<QObject> context;
        bool hasContext = false;
        QMetaObject::Connection contextGone;
        QSize cover; // empty: the whole picture
    };
    struct Job
    {
        QUrl url;
        QPointer<QNetworkReply> reply;
        QList<Request> requests;
        CacheType source = CacheType::None;
        // The disk lookup or decoding under way, if any: its answer is taken only while it is this one.
        std::shared_ptr<DecodeWork> pending;
        bool storedOnDisk = false;
        Options options; // of the request that started the job: for its transfer
    };
    // A decoded picture in the memory cache; whole when no cover made it smaller.
    struct Decoded
    {
        QImage image;
        bool whole = true;
    };

    Token addRequest(const QUrl &url, Options options, Progress progress, Completion completion,
                     QObject *context, const QSize &cover);
    void startTransfer(Job &job, Options options);
    void transferFinished(const QString &key, QNetworkReply *reply);
    // Decodes bytes on a decoder thread; with no bytes and the disk as source, a reader thread reads the
    // disk cache's entry first (a miss comes back to missedOnDisk()).
    void decodeInBackground(const QString &key, const QByteArray &bytes, CacheType source);
    void lookedUp(const QString &key, const std::shared_ptr<DecodeWork> &work, const QByteArray &bytes,
                  int read, const QSize &cover);
    // Decodes bytes for cover on a decoder thread, under work (the job's pending work).
    void decodeBytes(const QString &key, const QByteArray &bytes, const QSize &cover,
                     const std::shared_ptr<DecodeWork> &work);
    void decodedInBackground(const QString &key, const std::shared_ptr<DecodeWork> &work,
                             const QByteArray &bytes, const QImage &image, const QSize &reducedFor);
    // The disk cache had no usable entry (damaged: one that is removed): the picture is fetched.
    void missedOnDisk(const QString &key, bool damaged);
    // bytes: what was decoded, for a request that joined and needs a larger picture. reducedFor: the
    // cover the picture was decoded scaled down for, or empty when it is whole.
    void decoded(const QString &key, const QByteArray &bytes, const QImage &image, const QSize &reducedFor);
    void remember(const QString &key, const QUrl &url, const QImage &image, bool whole);
    void fail(const QString &key);
    void finishJob(const QString &key, const QImage &image);
    void complete(const QList<Request> &requests, const QUrl &url, const QImage &image, CacheType source);
    ImageDiskCache *disk() const;
    QByteArray diskData(const QUrl &url) const;
    void storeOnDisk(const QUrl &url, const QByteArray &bytes);
    Job *jobOfToken(Token token, QString *key = nullptr);

    QPointer<QNetworkAccessManager> m_network;
    QNetworkAccessManager *m_ownNetwork = nullptr;
    mutable ImageDiskCache m_disk;
    QCache<QString, Decoded> m_memory;
    QHash<QString, Job> m_jobs; // by address
    Token m_nextToken = 1;
    QSize m_maximumDecodeSize{2560, 2560};
    int m_maximumScans = kMaximumScans;
    // Where the worker threads send their answers: the loader while it lives.
    struct Mailbox;
    std::shared_ptr<Mailbox> m_mailbox;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ImageLoader::Options)
