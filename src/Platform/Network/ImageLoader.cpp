#include "ImageLoader.h"

#include "Foundation/DataFolder.h"
#include "Foundation/Scheduler.h"
#include "Network/Jpeg.h"
#include "Network/PictureBytes.h"
#include "Network/WebAddress.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGlobalStatic>
#include <QImageReader>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTransform>

#include <utility>

struct ImageLoader::Mailbox
{
    QMutex mutex;
    ImageLoader *loader = nullptr;

    // Runs answer on the loader's thread with the loader, if it still lives when the answer is sent; a
    // loader destroyed before it runs drops it with its other posted events.
    void post(std::function<void(ImageLoader *)> answer)
    {
        QMutexLocker lock(&mutex);
        if (ImageLoader *to = loader)
            QMetaObject::invokeMethod(
                to, [to, answer = std::move(answer)] { answer(to); }, Qt::QueuedConnection);
    }
};

namespace {
QString keyOf(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

qint64 costOf(const QImage &image)
{
    return std::max<qint64>(1, image.sizeInBytes());
}

// Whether a decoded picture answers a request for cover (empty: the whole picture).
bool serves(const QImage &image, bool whole, const QSize &cover)
{
    return whole || (!cover.isEmpty() && image.width() >= cover.width() && image.height() >= cover.height());
}

// The worker threads of every loader. They are not the loaders' own, so that destroying a loader
// waits for none of them: its decodings stop at their next step and their answers go nowhere. Disk
// lookups have threads of their own, so that they never wait behind a decoding.
QThreadPool *makePool(int threads)
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    return pool;
}
Q_GLOBAL_STATIC_WITH_ARGS(std::unique_ptr<QThreadPool>, decoderThreads, (makePool(2)))
Q_GLOBAL_STATIC_WITH_ARGS(std::unique_ptr<QThreadPool>, readerThreads, (makePool(2)))

std::atomic<int> decodingsRunning{0};

// A decoded picture turned as its orientation tag says.
QImage transformed(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    image = std::move(image).mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                                      transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// The cover one decoding serves for all of requests: the largest of their covers, or empty (the whole
// picture) when any of them wants the whole picture.
template <typename Requests> QSize unitedCover(const Requests &requests)
{
    QSize united(0, 0);
    for (const auto &request : requests) {
        if (request.cover.isEmpty())
            return {};
        united = united.expandedTo(request.cover);
    }
    return united.isEmpty() ? QSize() : united;
}
} // namespace

ImageLoader *ImageLoader::shared()
{
    static QPointer<ImageLoader> loader;
    if (!loader)
        loader = new ImageLoader(QString(), QCoreApplication::instance());
    return loader;
}

ImageLoader::ImageLoader(const QString &diskCacheFolder, QObject *parent)
    : QObject(parent), m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->loader = this;
    m_disk.setFolder(diskCacheFolder);
    m_disk.setCapacity(kDefaultDiskCapacity);
    m_memory.setMaxCost(kDefaultMemoryCapacity);
    PictureBytes::routeDecoderNotes();
}

ImageLoader::~ImageLoader()
{
    // Answers of the worker threads go nowhere from now on, and their work stops at its next step:
    // nothing here waits for them.
    {
        QMutexLocker lock(&m_mailbox->mutex);
        m_mailbox->loader = nullptr;
    }
    const QHash<QString, Job> jobs = std::exchange(m_jobs, {});
    for (const Job &job : jobs) {
        if (job.pending)
            job.pending->stop = true;
        for (const Request &request : job.requests)
            disconnect(request.contextGone);
        if (QNetworkReply *reply = job.reply) {
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
            reply->deleteLater();
        }
    }
    delete m_ownNetwork;
}

void ImageLoader::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    m_network = manager;
}

QNetworkAccessManager *ImageLoader::networkAccessManager()
{
    if (m_network)
        return m_network;
    if (!m_ownNetwork)
        m_ownNetwork = new QNetworkAccessManager;
    return m_ownNetwork;
}

bool ImageLoader::isLoadableAddress(const QUrl &url)
{
    return WebAddress::isWebAddress(url);
}

ImageLoader::Token ImageLoader::load(const QString &address, Options options, Progress progress,
                                     Completion completion, QObject *context, const QSize &cover)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (isLoadableAddress(url)) {
        const Decoded *cached = m_memory.object(keyOf(url));
        if (cached && serves(cached->image, cached->whole, cover)) {
            if (completion)
                completion(cached->image, url, CacheType::Memory);
            return 0;
        }
    }
    return addRequest(url, options, std::move(progress), std::move(completion), context, cover);
}

ImageLoader::Token ImageLoader::addRequest(const QUrl &url, Options options, Progress progress,
                                           Completion completion, QObject *context, const QSize &cover)
{
    const Token token = m_nextToken++;
    Request request{token, std::move(progress), std::move(completion), context, context != nullptr, {},
                    cover};
    if (context)
        request.contextGone = connect(context, &QObject::destroyed, this, [this, token] { cancel(token); });

    if (!isLoadableAddress(url)) {
        // Not an address the loader fetches: a failed load, reported from the event loop.
        const QString key = QStringLiteral("refused:%1").arg(token);
        Job &job = m_jobs[key];
        job.url = url;
        job.requests.append(std::move(request));
        Scheduler::async([this, key] { fail(key); }, this);
        return token;
    }

    const QString key = keyOf(url);
    auto found = m_jobs.find(key);
    if (found != m_jobs.end()) {
        found->requests.append(std::move(request));
        return token;
    }
    Job &job = m_jobs[key];
    job.url = url;
    job.options = options;
    job.requests.append(std::move(request));
    // The disk cache is looked into off the main thread; a miss starts the transfer.
    decodeInBackground(key, QByteArray(), CacheType::Disk);
    return token;
}

void ImageLoader::startTransfer(Job &job, Options options)
{
    QNetworkRequest request(job.url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, options.testFlag(UseURLCache)
                                                                         ? QNetworkRequest::PreferNetwork
                                                                         : QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, options.testFlag(UseURLCache));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(60000);
    QNetworkReply *reply = networkAccessManager()->get(request);
    job.reply = reply;
    const QString key = keyOf(job.url);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, key, reply](qint64 received, qint64 total) {
        auto found = m_jobs.find(key);
        if (found == m_jobs.end() || found->reply != reply)
            return;
        if (received > kMaximumDownloadBytes || total > kMaximumDownloadBytes) {
            reply->abort(); // finishes with an error: a failed load
            return;
        }
        const QList<Request> requests = found->requests; // a progress handler may cancel
        for (const Request &entry : requests)
            if (entry.progress && isPending(entry.token))
                entry.progress(received, total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] { transferFinished(key, reply); });
}

void ImageLoader::transferFinished(const QString &key, QNetworkReply *reply)
{
    reply->deleteLater();
    auto found = m_jobs.find(key);
    if (found == m_jobs.end() || found->reply != reply)
        return;
    found->reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        fail(key);
        return;
    }
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty()) {
        fail(key);
        return;
    }
    decodeInBackground(key, bytes, CacheType::None);
}

int ImageLoader::decodingsUnderWay()
{
    return decodingsRunning.load();
}

void ImageLoader::decodeInBackground(const QString &key, const QByteArray &bytes, CacheType source)
{
    auto found = m_jobs.find(key);
    if (found == m_jobs.end())
        return;
    found->source = source;
    auto work = std::make_shared<DecodeWork>();
    work->maximumScans = m_maximumScans;
    found->pending = work;
    std::shared_ptr<Mailbox> mailbox = m_mailbox;
    // The decoding serves the requests there are now; one that joins later and needs more waits for
    // a decoding of its own (decoded()).
    const QSize cover = unitedCover(found->requests);
    if (source == CacheType::Disk && bytes.isEmpty()) {
        // The disk cache's entry is read first, on a reader thread.
        const QString entry = disk()->entryPath(found->url);
        (*readerThreads)->start([mailbox, key, entry, work, cover] {
            if (work->stop)
                return;
            QByteArray data;
            const ImageDiskCache::Read read = ImageDiskCache::readEntry(entry, kMaximumDownloadBytes, data);
            mailbox->post([key, work, data, read, cover](ImageLoader *loader) {
                loader->lookedUp(key, work, data, int(read), cover);
            });
        });
        return;
    }
    decodeBytes(key, bytes, cover, work);
}

void ImageLoader::decodeBytes(const QString &key, const QByteArray &bytes, const QSize &cover,
                              const std::shared_ptr<DecodeWork> &work)
{
    std::shared_ptr<Mailbox> mailbox = m_mailbox;
    const QSize limit = m_maximumDecodeSize;
    (*decoderThreads)->start([mailbox, key, bytes, limit, cover, work] {
        if (work->stop)
            return;
        ++decodingsRunning;
        bool reduced = false;
        const QImage image = decode(bytes, limit, cover, &reduced, work.get());
        --decodingsRunning;
        mailbox->post([key, work, bytes, image, reduced, cover](ImageLoader *loader) {
            loader->decodedInBackground(key, work, bytes, image, reduced ? cover : QSize());
        });
    });
}

void ImageLoader::lookedUp(const QString &key, const std::shared_ptr<DecodeWork> &work,
                           const QByteArray &bytes, int read, const QSize &cover)
{
    auto found = m_jobs.find(key);
    if (found == m_jobs.end() || found->pending != work)
        return;
    if (ImageDiskCache::Read(read) == ImageDiskCache::Read::Found)
        decodeBytes(key, bytes, cover, work);
    else
        missedOnDisk(key, ImageDiskCache::Read(read) == ImageDiskCache::Read::Damaged);
}

void ImageLoader::decodedInBackground(const QString &key, const std::shared_ptr<DecodeWork> &work,
                                      const QByteArray &bytes, const QImage &image, const QSize &reducedFor)
{
    auto job = m_jobs.find(key);
    if (job == m_jobs.end() || job->pending != work)
        return;
    job->pending.reset();
    // Only freshly downloaded bytes that decode go to the disk cache.
    if (!image.isNull() && job->source == CacheType::None && !job->storedOnDisk) {
        storeOnDisk(job->url, bytes);
        job->storedOnDisk = true;
    }
    decoded(key, bytes, image, reducedFor);
}

void ImageLoader::missedOnDisk(const QString &key, bool damaged)
{
    auto found = m_jobs.find(key);
    if (found == m_jobs.end())
        return;
    found->pending.reset();
    // An entry that cannot be what the cache wrote (larger than any download, unreadable) goes.
    if (damaged)
        disk()->remove(found->url);
    if (found->requests.isEmpty()) {
        m_jobs.erase(found);
        return;
    }
    found->source = CacheType::None;
    startTransfer(*found, found->options);
}

namespace {
// A reader of the bytes for their own format when it is one of the web's pictures: the reader is given
// the format and looks for no other (an SVG would load the files its images name).
bool openReader(const QByteArray &bytes, QBuffer &buffer, QImageReader &reader)
{
    PictureBytes::routeDecoderNotes();
    const PictureBytes::Format format = PictureBytes::formatOf(bytes);
    if (format == PictureBytes::Format::None)
        return false;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat(PictureBytes::readerFormat(format));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    return true;
}
} // namespace

QSize ImageLoader::declaredSize(const QByteArray &bytes)
{
    if (PictureBytes::formatOf(bytes) == PictureBytes::Format::Jpeg) {
        const QSize size = Jpeg::readHeader(bytes).size;
        return size.isValid() && !size.isEmpty() ? size : QSize();
    }
    QBuffer buffer;
    QImageReader reader;
    if (!openReader(bytes, buffer, reader))
        return {};
    const QSize size = reader.size();
    return reader.canRead() && size.isValid() && !size.isEmpty() ? size : QSize();
}

QImage ImageLoader::decode(const QByteArray &bytes, const QSize &maximumSize, const QSize &cover,
                           bool *reduced, DecodeWork *work)
{
    if (reduced)
        *reduced = false;
    DecodeWork defaults;
    if (!work)
        work = &defaults;
    const PictureBytes::Format format = PictureBytes::formatOf(bytes);
    // A JPEG is read by the JPEG library alone (Jpeg::decode); the other formats by Qt's readers.
    QBuffer buffer;
    QImageReader reader;
    QSize declared;
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
    if (format == PictureBytes::Format::Jpeg) {
        const Jpeg::Header header = Jpeg::readHeader(bytes);
        declared = header.size;
        transformation = header.transformation;
    } else {
        if (!openReader(bytes, buffer, reader))
            return {};
        reader.setAllocationLimit(kAllocationLimitMB);
        reader.setAutoTransform(true);
        declared = reader.size();
        transformation = reader.transformation();
    }
    if (!declared.isValid() || declared.isEmpty() ||
        qint64(declared.width()) * qint64(declared.height()) > kMaximumDeclaredPixels)
        return {};
    // The decoders paint what is missing of a cut-off picture (grey, black or transparent) and report
    // success: only a picture whose bytes are all there is decoded. Nor is one whose decoding would
    // cost more than its size calls for.
    switch (format) {
    case PictureBytes::Format::Jpeg:
        // The JPEG decoding itself refuses coded data that runs short or out of step.
        if (!Jpeg::isWhole(bytes))
            return {};
        break;
    case PictureBytes::Format::Png:
        if (!PictureBytes::isWholePng(bytes) ||
            !PictureBytes::pngDataFits(bytes, &work->stop, &work->inflatedBytes))
            return {};
        break;
    case PictureBytes::Format::Gif:
        if (!PictureBytes::isWholeGif(bytes, kMaximumDeclaredPixels))
            return {};
        break;
    case PictureBytes::Format::None:
        return {};
    }
    QSize size = declared;
    if (maximumSize.isValid() &&
        (declared.width() > maximumSize.width() || declared.height() > maximumSize.height()))
        size = declared.scaled(maximumSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (!cover.isEmpty()) {
        // The cover is in the picture's shown orientation; the decoder scales before it turns.
        const bool turned = transformation.testFlag(QImageIOHandler::TransformationRotate90);
        const QSize covering =
            declared.scaled(turned ? cover.transposed() : cover, Qt::KeepAspectRatioByExpanding)
                .expandedTo(QSize(1, 1));
        if (covering.width() < size.width() && covering.height() < size.height()) {
            size = covering;
            if (reduced)
                *reduced = true;
        }
    }
    if (work->stop)
        return {};
    work->decodedPixels = qint64(size.width()) * size.height();
    if (format == PictureBytes::Format::Jpeg) {
        // One pass of the JPEG library, with its bounds, at the size wanted.
        Jpeg::Work jpeg;
        jpeg.stop = &work->stop;
        jpeg.maximumScans = work->maximumScans;
        QImage image = Jpeg::decode(bytes, size, long(kAllocationLimitMB) * 1024 * 1024, jpeg);
        work->scans = jpeg.scans;
        return image.isNull() ? QImage() : transformed(std::move(image), transformation);
    }
    if (size != declared)
        reader.setScaledSize(size);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

bool ImageLoader::isWhole(const QByteArray &bytes)
{
    switch (PictureBytes::formatOf(bytes)) {
    case PictureBytes::Format::Jpeg:
        return Jpeg::isWhole(bytes) && Jpeg::decodesWhole(bytes, long(kAllocationLimitMB) * 1024 * 1024);
    case PictureBytes::Format::Png:
        return PictureBytes::isWholePng(bytes) && PictureBytes::pngDataFits(bytes, nullptr, nullptr);
    case PictureBytes::Format::Gif:
        return PictureBytes::isWholeGif(bytes, kMaximumDeclaredPixels);
    case PictureBytes::Format::None:
        break;
    }
    return false;
}

void ImageLoader::decoded(const QString &key, const QByteArray &bytes, const QImage &image,
                          const QSize &reducedFor)
{
    const bool reduced = !reducedFor.isEmpty();
    auto found = m_jobs.find(key);
    if (found == m_jobs.end())
        return;
    if (image.isNull()) {
        // Bytes from the disk that no longer decode are dropped there; a fresh copy is fetched.
        if (found->source == CacheType::Disk) {
            missedOnDisk(key, true);
            return;
        }
        fail(key);
        return;
    }
    const QUrl url = found->url;
    remember(key, url, image, !reduced);
    // A request that joined while the picture was decoded for a smaller cover waits for a decoding of
    // the same bytes at its own size; the others have their picture now.
    QList<Request> served;
    QList<Request> waiting;
    for (Request &request : found->requests) {
        const bool askedFor = !request.cover.isEmpty() && request.cover.width() <= reducedFor.width() &&
                              request.cover.height() <= reducedFor.height();
        (askedFor || serves(image, !reduced, request.cover) ? served : waiting).append(std::move(request));
    }
    if (waiting.isEmpty()) {
        found->requests = std::move(served);
        finishJob(key, image);
        return;
    }
    const CacheType source = found->source;
    found->requests = std::move(waiting);
    decodeInBackground(key, bytes, source);
    complete(served, url, image, source);
}

void ImageLoader::remember(const QString &key, const QUrl &url, const QImage &image, bool whole)
{
    // The picture already cached stays when it serves at least as much.
    if (const Decoded *cached = m_memory.object(key);
        cached && (cached->whole || (!whole && cached->image.width() >= image.width() &&
                                     cached->image.height() >= image.height())))
        return;
    const qint64 cost = costOf(image);
    if (cost > m_memory.maxCost())
        return;
    m_memory.insert(key, new Decoded{image, whole}, cost);
    emit imageCached(url);
}

void ImageLoader::fail(const QString &key)
{
    finishJob(key, QImage());
}

void ImageLoader::finishJob(const QString &key, const QImage &image)
{
    auto found = m_jobs.find(key);
    if (found == m_jobs.end())
        return;
    const Job job = std::move(*found);
    m_jobs.erase(found);
    complete(job.requests, job.url, image, job.source);
}

void ImageLoader::complete(const QList<Request> &requests, const QUrl &url, const QImage &image,
                           CacheType source)
{
    for (const Request &request : requests) {
        disconnect(request.contextGone);
        if (request.hasContext && !request.context)
            continue;
        if (request.completion)
            request.completion(image, url, image.isNull() ? CacheType::None : source);
    }
}

void ImageLoader::cancel(Token token)
{
    QString key;
    Job *job = jobOfToken(token, &key);
    if (!job)
        return;
    for (qsizetype i = 0; i < job->requests.size(); ++i) {
        if (job->requests[i].token != token)
            continue;
        disconnect(job->requests[i].contextGone);
        job->requests.removeAt(i);
        break;
    }
    if (job->requests.isEmpty()) {
        // Nobody wants the transfer, the decoding (or the refusal) any more: a decoding under way
        // stops at its next step.
        QPointer<QNetworkReply> reply = job->reply;
        if (job->pending)
            job->pending->stop = true;
        m_jobs.remove(key);
        if (reply)
            reply->abort();
    }
}

bool ImageLoader::isPending(Token token) const
{
    return const_cast<ImageLoader *>(this)->jobOfToken(token) != nullptr;
}

ImageLoader::Job *ImageLoader::jobOfToken(Token token, QString *key)
{
    if (token == 0)
        return nullptr;
    for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
        for (const Request &request : it->requests) {
            if (request.token == token) {
                if (key)
                    *key = it.key();
                return &it.value();
            }
        }
    }
    return nullptr;
}

QImage ImageLoader::cachedImage(const QString &address) const
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (const Decoded *cached = m_memory.object(keyOf(url)))
        return cached->image;
    return {};
}

QByteArray ImageLoader::cachedBytes(const QString &address) const
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return diskData(url);
}

qint64 ImageLoader::memoryCapacity() const
{
    return m_memory.maxCost();
}

void ImageLoader::setMemoryCapacity(qint64 bytes)
{
    m_memory.setMaxCost(std::max<qint64>(0, bytes));
}

qint64 ImageLoader::memoryCost() const
{
    return m_memory.totalCost();
}

void ImageLoader::clearMemory()
{
    m_memory.clear();
}

QString ImageLoader::diskCacheFolder() const
{
    return disk()->folder();
}

ImageDiskCache *ImageLoader::disk() const
{
    // The shared loader finds its folder when it first needs it, so that a loader made before the
    // data folder is chosen (or one that never touches the disk) creates no folder.
    if (m_disk.folder().isEmpty())
        m_disk.setFolder(DataFolder::imageCache());
    return &m_disk;
}

void ImageLoader::setDiskCacheFolder(const QString &folder)
{
    m_disk.setFolder(folder);
}

qint64 ImageLoader::diskCapacity() const
{
    return m_disk.capacity();
}

void ImageLoader::setDiskCapacity(qint64 bytes)
{
    m_disk.setCapacity(std::max<qint64>(0, bytes));
}

qint64 ImageLoader::diskCacheSize() const
{
    return disk()->size();
}

void ImageLoader::clearDisk()
{
    disk()->clear();
}

QByteArray ImageLoader::diskData(const QUrl &url) const
{
    return disk()->data(url, kMaximumDownloadBytes);
}

void ImageLoader::storeOnDisk(const QUrl &url, const QByteArray &bytes)
{
    disk()->insert(url, bytes);
}
