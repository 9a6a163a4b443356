// The image loader against the stand-in portal over real HTTP: one transfer per address, cancelling,
// stale pictures, bad pictures (cut-off pictures of every format, formats other than the web's)
// failing cleanly and never stored, the disk cache standing in when the portal is down and never read
// past its cap.
#include "Foundation/DataFolder.h"
#include "Network/ImageDiskCache.h"
#include "Network/ImageLoader.h"
#include "Network/Jpeg.h"
#include "PictureFactory.h"
#include "PortalFixture.h"
#include "UI/ImageView.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// Bits written most significant first, with a 0 byte after every 0xFF as JPEG coded data wants;
// the last byte is filled with ones.
class CodedBits
{
public:
    void put(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = quint8((m_byte << 1) | ((value >> i) & 1));
            if (++m_filled == 8)
                flush();
        }
    }
    QByteArray take()
    {
        while (m_filled != 0)
            put(1, 1);
        return std::exchange(m_bytes, {});
    }

private:
    void flush()
    {
        m_bytes.append(char(m_byte));
        if (m_byte == 0xFF)
            m_bytes.append('\0');
        m_byte = 0;
        m_filled = 0;
    }
    QByteArray m_bytes;
    quint8 m_byte = 0;
    int m_filled = 0;
};

QByteArray segment(quint8 marker, const QByteArray &content)
{
    QByteArray bytes("\xff", 1);
    bytes.append(char(marker));
    const quint16 length = quint16(content.size() + 2);
    bytes.append(char(length >> 8)).append(char(length & 0xFF));
    return bytes + content;
}

// A valid progressive grey JPEG of side x side pixels (side a multiple of 8), flat grey: a DC scan, then
// acScans scans that each code every AC coefficient of every block as zero. Repeating such a scan is
// allowed and costs the decoder a pass over every block.
QByteArray progressiveJpeg(int side, int acScans)
{
    const int blocks = (side / 8) * (side / 8);
    QByteArray jpeg("\xff\xd8", 2);
    jpeg += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    QByteArray frame;
    frame.append('\x08').append(char(side >> 8)).append(char(side & 0xFF)).append(char(side >> 8));
    frame.append(char(side & 0xFF)).append('\x01').append('\x01').append('\x11').append('\0');
    jpeg += segment(0xC2, frame);
    // DC table 0: symbol 0 (no difference) coded as "0". AC table 0: the end-of-band runs EOB0 to
    // EOB14 (symbols 0x00, 0x10 ... 0xE0) coded as 0 to 14 in four bits.
    QByteArray dcTable(1, '\0');
    dcTable += QByteArray::fromHex("01000000000000000000000000000000") + QByteArray(1, '\0');
    jpeg += segment(0xC4, dcTable);
    QByteArray acTable(1, '\x10');
    acTable += QByteArray::fromHex("0000000f000000000000000000000000");
    for (int r = 0; r <= 14; ++r)
        acTable.append(char(r << 4));
    jpeg += segment(0xC4, acTable);
    CodedBits dc;
    for (int b = 0; b < blocks; ++b)
        dc.put(0, 1);
    jpeg += segment(0xDA, QByteArray::fromHex("010100000000")) + dc.take();
    CodedBits ac;
    for (int left = blocks; left > 0;) {
        int r = 14;
        while ((1 << r) > left)
            --r;
        const int run = std::min(left, (1 << (r + 1)) - 1);
        ac.put(quint32(r), 4);
        ac.put(quint32(run - (1 << r)), r);
        left -= run;
    }
    const QByteArray acScan = segment(0xDA, QByteArray::fromHex("010100013f00")) + ac.take();
    for (int s = 0; s < acScans; ++s)
        jpeg += acScan;
    return jpeg + QByteArray("\xff\xd9", 2);
}

quint32 pngCrc(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        c ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian<quint32>(pngCrc(body), crc.data());
    return chunk + body + crc;
}

// A 1 x 1 grey PNG whose image data inflates to inflatedBytes (2 are its one row), with extra chunks
// before its image data.
QByteArray onePixelPng(qsizetype inflatedBytes, const QByteArray &extraChunks = {})
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(1, header.data());
    qToBigEndian<quint32>(1, header.data() + 4);
    header[8] = 8; // bits per sample; grey
    QByteArray raw(inflatedBytes, '\0');
    raw[1] = char(0x80);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + extraChunks +
           pngChunk("IDAT", qCompress(raw, 9).mid(4)) + pngChunk("IEND", {});
}

// A GIF of a width x height screen holding one frameWidth x frameHeight frame whose data codes 4 pixels.
QByteArray gifWithFrame(quint16 width, quint16 height, quint16 frameWidth, quint16 frameHeight)
{
    QByteArray gif("GIF89a");
    const auto put16 = [&gif](quint16 value) { gif.append(char(value & 0xFF)).append(char(value >> 8)); };
    put16(width);
    put16(height);
    gif += QByteArray::fromHex("800000ffffff000000"); // two colours
    gif += ',';
    put16(0);
    put16(0);
    put16(frameWidth);
    put16(frameHeight);
    gif += QByteArray::fromHex("0002028c0500");
    return gif + ';';
}

// What reaches Qt's log past the client's own routing (the standard error in a run of the client).
struct Written
{
    QString category;
    QtMsgType type = QtDebugMsg;
    QString text;
};
QList<Written> &written()
{
    static QList<Written> messages;
    return messages;
}
QtMessageHandler &systemLog()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
void recordWritten(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    written().append({QString::fromLatin1(context.category ? context.category : ""), type, text});
    if (systemLog())
        systemLog()(type, context, text);
}

struct Result
{
    int calls = 0;
    QImage image;
    ImageLoader::CacheType cacheType = ImageLoader::CacheType::None;

    ImageLoader::Completion completion()
    {
        return [this](const QImage &picture, const QUrl &, ImageLoader::CacheType type) {
            ++calls;
            image = picture;
            cacheType = type;
        };
    }
};
} // namespace

class TestImageLoader : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<PortalFixture> m_portal;
    std::unique_ptr<QTemporaryDir> m_disk;
    // A fresh access manager per test: no kept-alive connection to an earlier test's portal.
    std::unique_ptr<QNetworkAccessManager> m_network;

    QString picture(const QString &path) const
    {
        return m_portal->portal().baseUrl(Portal::Service::Cache) + path;
    }
    int requestsFor(const QString &path) const
    {
        return int(m_portal->portal().requests(Portal::Service::Cache, path).size());
    }
    // What this process has read so far through read() and its kin ("rchar"), or -1.
    static qint64 bytesReadByThisProcess()
    {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : io.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        return -1;
    }

private slots:
    void initTestCase()
    {
        // Installed before any loader: the loader's routing of the decoders' notes comes in front of it.
        systemLog() = qInstallMessageHandler(recordWritten);
    }

    void init()
    {
        m_portal = std::make_unique<PortalFixture>();
        QVERIFY(m_portal->isRunning());
        m_disk = std::make_unique<QTemporaryDir>();
        m_network = std::make_unique<QNetworkAccessManager>();
        ImageLoader *shared = ImageLoader::shared();
        shared->setNetworkAccessManager(m_network.get());
        shared->setDiskCacheFolder(m_disk->path());
        shared->clearMemory();
        shared->setMaximumDecodeSize(QSize(2560, 2560));
    }
    void cleanup()
    {
        QTRY_COMPARE(ImageLoader::shared()->activeLoadCount(), 0);
        m_portal.reset();
        m_network.reset();
    }

    void tenViewsOfOneAddressMakeOneRequest()
    {
        const QString address = picture("/pic/240x180/ten.jpg");
        std::vector<std::unique_ptr<ImageView>> views;
        for (int i = 0; i < 10; ++i) {
            views.push_back(std::make_unique<ImageView>());
            views.back()->setImageWithURL(address);
        }
        QCOMPARE(ImageLoader::shared()->activeLoadCount(), 1);
        for (auto &view : views)
            QTRY_VERIFY(view->hasImage());
        QCOMPARE(requestsFor("/pic/240x180/ten.jpg"), 1);
        QCOMPARE(views.front()->image().size(), QSize(240, 180));
        // Later views are served from memory at once, without a request.
        ImageView late;
        late.setImageWithURL(address);
        QVERIFY(late.hasImage());
        QCOMPARE(requestsFor("/pic/240x180/ten.jpg"), 1);
    }

    void formatsDecode_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("jpeg") << "/pic/320x200/a.jpg" << QSize(320, 200);
        QTest::newRow("png") << "/pic/64x48/b.png" << QSize(64, 48);
        QTest::newRow("gif") << "/pic/50x30/c.gif" << QSize(50, 30);
    }
    void formatsDecode()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        Result result;
        ImageLoader::shared()->load(picture(path), result.completion());
        QTRY_COMPARE(result.calls, 1);
        QCOMPARE(result.image.size(), size);
        QCOMPARE(result.cacheType, ImageLoader::CacheType::None);
    }

    // Whole JPEGs run to their end-of-image marker; bytes after it do not matter.
    void wholeJpegs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        for (int x = 0; x < 120; x += 3)
            image.setPixelColor(x, x % 80, Qt::yellow);
        const auto encode = [&image](bool progressive) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setProgressiveScanWrite(progressive);
            writer.write(image);
            return bytes;
        };
        const QByteArray plain = encode(false);
        const QByteArray progressive = encode(true);
        QTest::newRow("whole") << plain << true;
        QTest::newRow("whole, progressive") << progressive << true;
        QTest::newRow("bytes appended after the end")
            << plain + QByteArray("\xff\xda\x00\x08 trailer", 12) << true;
        QTest::newRow("cut in half") << plain.left(plain.size() / 2) << false;
        QTest::newRow("progressive, cut in half") << progressive.left(progressive.size() / 2) << false;
        QTest::newRow("without its end marker") << plain.chopped(2) << false;
        QTest::newRow("headers only") << plain.left(300) << false;
        QTest::newRow("start marker only") << QByteArray("\xff\xd8\xff", 3) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void wholeJpegs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QCOMPARE(Jpeg::isWhole(bytes), whole);
        QCOMPARE(ImageLoader::decode(bytes, QSize()).isNull(), !whole);
    }

    void badAddressesAndPicturesFailCleanly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("reachesPortal");
        QTest::newRow("truncated") << "/pic/special/truncated.png" << true;
        QTest::newRow("truncated JPEG") << "/pic/special/truncated.jpg" << true;
        QTest::newRow("huge dimensions") << "/pic/special/huge.png" << true;
        QTest::newRow("not a picture") << "/pic/special/notapicture.jpg" << true;
        QTest::newRow("status 500") << "/pic/special/fail.jpg" << true;
        QTest::newRow("not found") << "/pic/nothing" << true;
        QTest::newRow("file url") << "file:///etc/hostname" << false;
        QTest::newRow("plain path") << "/etc/hostname" << false;
        QTest::newRow("resource") << "qrc:/tabs/news.svg" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.jpg" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no host") << "http:///a.jpg" << false;
    }
    void badAddressesAndPicturesFailCleanly()
    {
        QFETCH(QString, address);
        QFETCH(bool, reachesPortal);
        const QString full = reachesPortal ? picture(address) : address;
        Result result;
        bool progressed = false;
        ImageLoader::shared()->load(
            full, ImageLoader::NoOption, [&progressed](qint64, qint64) { progressed = true; },
            result.completion());
        QCOMPARE(result.calls, 0); // never inside load()
        QTRY_COMPARE(result.calls, 1);
        QVERIFY(result.image.isNull());
        QCOMPARE(m_portal->portal().requests().size(), reachesPortal ? 1 : 0);
        if (!reachesPortal)
            QVERIFY(!progressed);
        // Nothing of a failed load is kept.
        QVERIFY(ImageLoader::shared()->cachedImage(full).isNull());
        QCOMPARE(ImageLoader::shared()->diskCacheSize(), 0);
        QTest::qWait(20);
        QCOMPARE(result.calls, 1);
    }

    void rebindingCancelsTheLoadBefore()
    {
        ImageView view;
        view.setImageWithURL(picture("/pic/special/slow.jpg"));
        QTRY_COMPARE(requestsFor("/pic/special/slow.jpg"), 1);
        QVERIFY(view.isLoadingImage());
        view.setImageWithURL(picture("/pic/100x100/fast.png"));
        // The slow transfer had no other requester: it is gone at once.
        QCOMPARE(ImageLoader::shared()->activeLoadCount(), 1);
        QTRY_VERIFY(view.hasImage());
        QCOMPARE(view.image().size(), QSize(100, 100));
        QCOMPARE(view.imageURL(), picture("/pic/100x100/fast.png"));
    }

    void aPictureForAnAddressNoLongerShownIsDropped()
    {
        // Two views share the slow transfer; one moves on before it arrives.
        ImageView stays;
        ImageView movesOn;
        int movedOnCompletions = 0;
        stays.setImageWithURL(picture("/pic/special/slow.jpg"));
        movesOn.setImageWithURL(picture("/pic/special/slow.jpg"), QPixmap(), ImageLoader::NoOption, {},
                                [&movedOnCompletions](const QImage &, const QUrl &, ImageLoader::CacheType) {
                                    ++movedOnCompletions;
                                });
        QPixmap placeholder(7, 7);
        placeholder.fill(Qt::red);
        movesOn.setImageWithURL(picture("/pic/special/fail.jpg"), placeholder);
        QTRY_VERIFY_WITH_TIMEOUT(stays.hasImage(), 10000);
        QCOMPARE(stays.image().size(), QSize(640, 360));
        // The failed load keeps the placeholder, and the slow picture never reached the view.
        QCOMPARE(movesOn.image().size(), QSize(7, 7));
        QCOMPARE(movedOnCompletions, 0);
        QCOMPARE(requestsFor("/pic/special/slow.jpg"), 1);
    }

    void destroyingTheViewCancelsItsLoad()
    {
        auto view = std::make_unique<ImageView>();
        view->setImageWithURL(picture("/pic/special/slow.jpg"));
        QCOMPARE(ImageLoader::shared()->activeLoadCount(), 1);
        view.reset();
        // The look into the disk cache under way ends, and no transfer follows it.
        QTRY_COMPARE(ImageLoader::shared()->activeLoadCount(), 0);
        QCOMPARE(requestsFor("/pic/special/slow.jpg"), 0);
    }

    void cancelledRequestHearsNothing()
    {
        Result kept;
        Result cancelled;
        ImageLoader *loader = ImageLoader::shared();
        loader->load(picture("/pic/90x90/share.jpg"), kept.completion());
        const ImageLoader::Token token =
            loader->load(picture("/pic/90x90/share.jpg"), cancelled.completion());
        QVERIFY(loader->isPending(token));
        loader->cancel(token);
        QVERIFY(!loader->isPending(token));
        QTRY_COMPARE(kept.calls, 1);
        QTest::qWait(20);
        QCOMPARE(cancelled.calls, 0);
    }

    void progressIsReported()
    {
        qint64 lastReceived = -1;
        qint64 lastExpected = 0;
        Result result;
        ImageLoader::shared()->load(
            picture("/pic/800x600/progress.png"), ImageLoader::NoOption,
            [&](qint64 received, qint64 expected) {
                lastReceived = received;
                lastExpected = expected;
            },
            result.completion());
        QTRY_COMPARE(result.calls, 1);
        QVERIFY(lastExpected > 0);
        QCOMPARE(lastReceived, lastExpected);
    }

    void diskCacheAnswersWhenThePortalIsDown()
    {
        const QString address = picture("/pic/200x150/offline.jpg");
        Result first;
        ImageLoader::shared()->load(address, first.completion());
        QTRY_COMPARE(first.calls, 1);
        QVERIFY(ImageLoader::shared()->diskCacheSize() > 0);
        ImageLoader::shared()->clearMemory();
        m_portal->portal().stop();
        Result second;
        ImageLoader::shared()->load(address, second.completion());
        QTRY_COMPARE(second.calls, 1);
        QCOMPARE(second.image.size(), QSize(200, 150));
        QCOMPARE(second.cacheType, ImageLoader::CacheType::Disk);
        // A loader of its own with the same folder finds the picture too (it survives a restart).
        ImageLoader restarted(m_disk->path());
        Result third;
        restarted.load(address, third.completion());
        QTRY_COMPARE(third.calls, 1);
        QCOMPARE(third.image.size(), QSize(200, 150));
        // Cleared, the disk has nothing more to give.
        ImageLoader::shared()->clearDisk();
        ImageLoader::shared()->clearMemory();
        QCOMPARE(ImageLoader::shared()->diskCacheSize(), 0);
        Result fourth;
        ImageLoader::shared()->load(address, fourth.completion());
        QTRY_COMPARE(fourth.calls, 1);
        QVERIFY(fourth.image.isNull());
    }

    // A FIFO, a link or a folder in the place of a picture's disk cache entry: the picture is
    // fetched (nothing blocks) and nothing is written through the link.
    void specialFilesInTheDiskCacheAreNotOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link") << "link";
        QTest::newRow("folder") << "folder";
    }
    void specialFilesInTheDiskCacheAreNotOpened()
    {
        QFETCH(QString, kind);
        const QString path = "/pic/40x30/special-" + kind + ".png";
        const QString address = picture(path);
        ImageDiskCache names;
        names.setFolder(m_disk->path());
        const QString entry = names.entryPath(QUrl(address));
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("target");
        QVERIFY(DataFolder::writeFileAtomically(target, "elsewhere"));
        if (kind == "fifo")
            QVERIFY(::mkfifo(QFile::encodeName(entry).constData(), 0600) == 0);
        else if (kind == "link")
            QVERIFY(QFile::link(target, entry));
        else
            QVERIFY(QDir().mkpath(entry));

        Result result;
        ImageLoader::shared()->load(address, result.completion());
        QTRY_COMPARE(result.calls, 1);
        QCOMPARE(result.image.size(), QSize(40, 30));
        QCOMPARE(result.cacheType, ImageLoader::CacheType::None);
        QCOMPARE(requestsFor(path), 1);
        QByteArray content;
        QCOMPARE(DataFolder::readRegularFile(target, 64, content), DataFolder::ReadStatus::Read);
        QCOMPARE(content, QByteArray("elsewhere"));
        // The fetched copy takes the place of a FIFO or a link; a folder is left as it is.
        QCOMPARE(DataFolder::isRegularFile(entry), kind != "folder");
    }

    // Pictures whose bytes stop early, however they end, are neither shown nor kept; the same
    // pictures whole are both.
    void cutPicturesAreNeitherShownNorStored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("whole");
        PictureFactory factory;
        const QByteArray jpeg = factory.picture("cut", 320, 240, "jpg");
        const QByteArray gif = factory.picture("cut", 320, 240, "gif");
        // A noisy picture, so that the PNG holds several image data chunks.
        QImage noisy(600, 400, QImage::Format_RGB32);
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x)
                noisy.setPixel(x, y, qRgb((x * 7 + y * y) % 256, (y * 13 + x * x) % 256, (x * y) % 256));
        const auto encode = [&noisy](const char *format, bool progressive) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, format);
            writer.setProgressiveScanWrite(progressive);
            writer.write(noisy);
            return bytes;
        };
        const QByteArray png = encode("png", false);
        const QByteArray progressive = encode("jpeg", true);
        const QByteArray endOfImage("\xff\xd9", 2);
        const QByteArray endChunk = png.right(12);
        // The end of the second image data chunk.
        qsizetype chunkEnd = 8;
        for (int dataChunks = 0; dataChunks < 2;) {
            const qsizetype length = qFromBigEndian<quint32>(png.constData() + chunkEnd);
            dataChunks += png.mid(chunkEnd + 4, 4) == "IDAT" ? 1 : 0;
            chunkEnd += 12 + length;
        }
        QVERIFY(png.indexOf("IDAT", chunkEnd) > 0); // more image data follows
        QByteArray badChecksum = png;
        badChecksum[png.indexOf("IDAT") + 100] = char(badChecksum[png.indexOf("IDAT") + 100] ^ 0x5A);

        QTest::newRow("JPEG") << jpeg << QByteArray("image/jpeg") << true;
        QTest::newRow("progressive JPEG") << progressive << QByteArray("image/jpeg") << true;
        QTest::newRow("PNG") << png << QByteArray("image/png") << true;
        QTest::newRow("GIF") << gif << QByteArray("image/gif") << true;
        // A 2 x 2 GIF with a stray 0 byte between its frame and its trailer, which decoders pass over.
        QTest::newRow("GIF padded before its trailer")
            << QByteArray::fromHex("47494638396102000200800000ffffff0000002c00000000020002000002028c0500003b")
            << QByteArray("image/gif") << true;
        QTest::newRow("JPEG cut in half, its end marker after it")
            << jpeg.left(jpeg.size() / 2) + endOfImage << QByteArray("image/jpeg") << false;
        QTest::newRow("progressive JPEG cut between two scans, its end marker after it")
            << progressive.left(progressive.lastIndexOf("\xff\xda")) + endOfImage << QByteArray("image/jpeg")
            << false;
        QTest::newRow("GIF cut in half") << gif.left(gif.size() / 2) << QByteArray("image/gif") << false;
        QTest::newRow("GIF cut in half, its trailer after it")
            << gif.left(gif.size() / 2) + ";" << QByteArray("image/gif") << false;
        QTest::newRow("PNG cut in half") << png.left(png.size() / 2) << QByteArray("image/png") << false;
        QTest::newRow("PNG cut after a chunk, its end chunk after it")
            << png.left(chunkEnd) + endChunk << QByteArray("image/png") << false;
        QTest::newRow("PNG with a damaged chunk") << badChecksum << QByteArray("image/png") << false;
        // Whole pictures whose decoding costs more than their size calls for are broken pictures too.
        QTest::newRow("progressive JPEG of a few scans")
            << progressiveJpeg(256, 4) << QByteArray("image/jpeg") << true;
        QTest::newRow("progressive JPEG of 2,000 scans")
            << progressiveJpeg(256, 2000) << QByteArray("image/jpeg") << false;
        QTest::newRow("1 x 1 PNG") << onePixelPng(2) << QByteArray("image/png") << true;
        QTest::newRow("1 x 1 PNG whose image data runs on")
            << onePixelPng(1 << 20) << QByteArray("image/png") << false;
        QTest::newRow("GIF frame a little past its screen")
            << gifWithFrame(1, 1, 2, 2) << QByteArray("image/gif") << true;
        QTest::newRow("GIF frame far larger than its screen")
            << gifWithFrame(1, 1, 65535, 65535) << QByteArray("image/gif") << false;
    }
    void cutPicturesAreNeitherShownNorStored()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, whole);
        QCOMPARE(ImageLoader::decode(bytes, QSize()).isNull(), !whole);
        m_portal->portal().setFailure("/pic/served", Portal::Failure::custom(bytes, contentType));
        const QString address = picture("/pic/served");
        ImageView view;
        view.resize(160, 120);
        view.setContentMode(ImageView::ScaleAspectFill);
        Result result;
        view.setImageWithURL(address, QPixmap(), ImageLoader::NoOption, {}, result.completion());
        QTRY_COMPARE(result.calls, 1);
        QCOMPARE(requestsFor("/pic/served"), 1);
        QCOMPARE(view.hasImage(), whole);
        QCOMPARE(!ImageLoader::shared()->cachedImage(address).isNull(), whole);
        QCOMPARE(ImageLoader::shared()->diskCacheSize() > 0, whole);
        QCOMPARE(ImageLoader::shared()->cachedBytes(address) == bytes, whole);
    }

    // A picture whose decoding would cost far more than its size calls for is refused after a bounded
    // amount of work, counted by the decoding: a JPEG once it reads one scan past the bound, a PNG once
    // its compressed data inflates past what its header calls for (one inflating step of 64 KiB at
    // most), a GIF frame far larger than its screen before any decoder runs.
    void costlyPicturesAreRefusedWithinABound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("scans");
        QTest::addColumn<qint64>("inflated");
        QTest::addColumn<bool>("decoderRan");
        QTest::newRow("2048 x 2048 JPEG of 20,000 scans")
            << progressiveJpeg(2048, 20000) << ImageLoader::kMaximumScans + 1 << qint64(0) << true;
        QTest::newRow("1 x 1 PNG whose image data inflates to 64 MiB")
            << onePixelPng(64 << 20) << 0 << qint64(64 * 1024 + 2) << false;
        QTest::newRow("GIF of a 1 x 1 screen and a 65535 x 65535 frame")
            << gifWithFrame(1, 1, 65535, 65535) << 0 << qint64(0) << false;
    }
    void costlyPicturesAreRefusedWithinABound()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, scans);
        QFETCH(qint64, inflated);
        QFETCH(bool, decoderRan);
        ImageLoader::DecodeWork work;
        QVERIFY(ImageLoader::decode(bytes, QSize(2560, 2560), QSize(), nullptr, &work).isNull());
        QVERIFY2(work.scans <= scans, qPrintable(QString::number(work.scans)));
        QVERIFY2(work.inflatedBytes <= inflated, qPrintable(QString::number(work.inflatedBytes)));
        QCOMPARE(work.decodedPixels > 0, decoderRan);
        // The same picture within its bounds decodes.
        if (decoderRan) {
            ImageLoader::DecodeWork few;
            QCOMPARE(ImageLoader::decode(progressiveJpeg(2048, 10), QSize(2560, 2560), QSize(), nullptr, &few)
                         .size(),
                     QSize(2048, 2048));
            QCOMPARE(few.scans, 11);
        }
    }

    // The JPEG library's own decoding keeps the colours (and the grey) of what was written, whole and
    // scaled down.
    void jpegColoursSurviveTheDecoding_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QSize>("maximumSize");
        QTest::newRow("colour") << false << false << QSize(2560, 2560);
        QTest::newRow("colour, progressive, scaled down") << false << true << QSize(90, 90);
        QTest::newRow("grey") << true << false << QSize(2560, 2560);
    }
    void jpegColoursSurviveTheDecoding()
    {
        QFETCH(bool, grey);
        QFETCH(bool, progressive);
        QFETCH(QSize, maximumSize);
        QImage stripes(300, 120, QImage::Format_RGB32);
        const QList<QColor> colours =
            grey ? QList<QColor>{QColor(30, 30, 30), QColor(128, 128, 128), QColor(220, 220, 220)}
                 : QList<QColor>{QColor(220, 20, 20), QColor(20, 200, 20), QColor(20, 20, 220)};
        for (int i = 0; i < 3; ++i)
            for (int y = 0; y < stripes.height(); ++y)
                for (int x = i * 100; x < (i + 1) * 100; ++x)
                    stripes.setPixelColor(x, y, colours[i]);
        if (grey)
            stripes = stripes.convertToFormat(QImage::Format_Grayscale8);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(95);
        writer.setProgressiveScanWrite(progressive);
        QVERIFY(writer.write(stripes));
        const QImage decoded = ImageLoader::decode(buffer.data(), maximumSize);
        QCOMPARE(decoded.size(),
                 QSize(300, 120).scaled(maximumSize.boundedTo(QSize(300, 300)), Qt::KeepAspectRatio));
        for (int i = 0; i < 3; ++i) {
            const QColor seen = decoded.pixelColor(decoded.width() * (2 * i + 1) / 6, decoded.height() / 2);
            QVERIFY2(qAbs(seen.red() - colours[i].red()) <= 12 &&
                         qAbs(seen.green() - colours[i].green()) <= 12 &&
                         qAbs(seen.blue() - colours[i].blue()) <= 12,
                     qPrintable(seen.name() + " for " + colours[i].name()));
        }
    }

    // Nobody waits for a decoding: a cancelled one stops, destroying the loader (a quit) returns while
    // one is under way and stops it, and meanwhile the main loop and the other decoder serve the
    // other pictures.
    void aDecodingNobodyWaitsForStops()
    {
        auto loader = std::make_unique<ImageLoader>(m_disk->path());
        loader->setNetworkAccessManager(m_network.get());
        // Allowed every scan, this picture costs its decoder a pass over 262,144 blocks 20,001 times.
        loader->setMaximumScans(1000000);
        m_portal->portal().setFailure(
            "/pic/costly", Portal::Failure::custom(progressiveJpeg(4096, 20000), QByteArray("image/jpeg")));
        Result cancelled;
        const ImageLoader::Token token = loader->load(picture("/pic/costly"), cancelled.completion());
        QTRY_COMPARE(ImageLoader::decodingsUnderWay(), 1);
        Result other;
        loader->load(picture("/pic/120x80/other.png"), other.completion());
        QTRY_COMPARE(other.calls, 1);
        QCOMPARE(other.image.size(), QSize(120, 80));
        loader->cancel(token);
        QTRY_COMPARE(ImageLoader::decodingsUnderWay(), 0);
        QCOMPARE(loader->activeLoadCount(), 0);

        Result quit;
        loader->load(picture("/pic/costly"), quit.completion());
        QTRY_COMPARE(ImageLoader::decodingsUnderWay(), 1);
        loader.reset();
        QTRY_COMPARE(ImageLoader::decodingsUnderWay(), 0);
        QCOMPARE(cancelled.calls, 0);
        QCOMPARE(quit.calls, 0);
    }

    // The decoders' warnings about hostile pictures go to the picture category's debug log: nothing
    // reaches the standard error, and the debug rule of "newsclient.picture" shows them.
    void decoderWarningsGoToThePictureLog_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QByteArray strayBytes = progressiveJpeg(64, 2);
        strayBytes.insert(strayBytes.indexOf("\xff\xc2"), QByteArray("\x01\x02\x03", 3));
        QTest::newRow("JPEG with stray bytes between its segments") << strayBytes << true;
        QTest::newRow("PNG with a time chunk too short")
            << onePixelPng(2, pngChunk("tIME", QByteArray(3, '\0'))) << true;
        QTest::newRow("PNG with a colour chunk of no known intent")
            << onePixelPng(2, pngChunk("sRGB", QByteArray(1, '\x09'))) << true;
        QTest::newRow("PNG whose image data runs on") << onePixelPng(1 << 20) << false;
    }
    void decoderWarningsGoToThePictureLog()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        const auto fromPictures = [] {
            QStringList texts;
            for (const Written &message : std::as_const(written()))
                if (message.category == QLatin1String("newsclient.picture"))
                    texts.append(message.text);
            return texts;
        };
        written().clear();
        QCOMPARE(ImageLoader::decode(bytes, QSize(2560, 2560)).isNull(), !shown);
        QVERIFY2(written().isEmpty(),
                 qPrintable(written().value(0).category + ": " + written().value(0).text));

        QLoggingCategory::setFilterRules(QStringLiteral("newsclient.picture.debug=true"));
        QCOMPARE(ImageLoader::decode(bytes, QSize(2560, 2560)).isNull(), !shown);
        QLoggingCategory::setFilterRules(QString());
        for (const Written &message : std::as_const(written()))
            QCOMPARE(message.category, QStringLiteral("newsclient.picture"));
        if (shown)
            QVERIFY(!fromPictures().isEmpty());
    }

    // Only JPEG, PNG and GIF pictures are decoded, told from their bytes: an SVG (whose images may name
    // files of the machine, a FIFO among them) or any other format is a failed load, whatever the
    // address and the content type say, and the decoders stay free for the next picture.
    void otherFormatsAreRefusedFromTheirBytes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("SVG naming a local picture, sent as a PNG") << "svg-local" << QByteArray("image/png");
        QTest::newRow("SVG naming a FIFO") << "svg-fifo" << QByteArray("image/svg+xml");
        QTest::newRow("BMP") << "bmp" << QByteArray("image/bmp");
        QTest::newRow("XPM") << "xpm" << QByteArray("image/png");
        QTest::newRow("ICO") << "ico" << QByteArray("image/x-icon");
        QTest::newRow("PBM") << "pbm" << QByteArray("image/jpeg");
    }
    void otherFormatsAreRefusedFromTheirBytes()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, contentType);
        QTemporaryDir local;
        const QString localPicture = local.filePath("local.png");
        const QString fifo = local.filePath("fifo");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(localPicture, "PNG"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QByteArray bytes;
        if (kind.startsWith("svg")) {
            bytes = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                   "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"30\">"
                                   "<image xlink:href=\"%1\" width=\"40\" height=\"30\"/></svg>")
                        .arg(kind == "svg-fifo" ? fifo : localPicture)
                        .toUtf8();
        } else {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(QImageWriter(&buffer, kind.toLatin1()).write(image));
        }
        QVERIFY(ImageLoader::declaredSize(bytes).isEmpty());
        m_portal->portal().setFailure("/pic/other.png", Portal::Failure::custom(bytes, contentType));
        const QString address = picture("/pic/other.png");
        Result result;
        ImageLoader::shared()->load(address, result.completion());
        QTRY_COMPARE(result.calls, 1);
        QCOMPARE(requestsFor("/pic/other.png"), 1);
        QVERIFY(result.image.isNull());
        QCOMPARE(ImageLoader::shared()->diskCacheSize(), 0);
        // Nobody opened the FIFO for reading (a writer that does not wait finds no reader), and the
        // next picture decodes.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        const int openError = errno;
        if (writer >= 0)
            ::close(writer);
        QCOMPARE(writer, -1);
        QCOMPARE(openError, ENXIO);
        Result next;
        ImageLoader::shared()->load(picture("/pic/60x40/after-" + kind + ".png"), next.completion());
        QTRY_COMPARE(next.calls, 1);
        QCOMPARE(next.image.size(), QSize(60, 40));
    }

    // A disk cache entry larger than any download (a sparse file of 4 GiB) is neither read nor kept:
    // it is removed without its bytes being read and the picture is fetched again.
    void oversizedDiskEntryIsRemovedUnread()
    {
        const QString path = "/pic/200x150/sparse.jpg";
        const QString address = picture(path);
        ImageDiskCache names;
        names.setFolder(m_disk->path());
        const QString entry = names.entryPath(QUrl(address));
        {
            QFile sparse(entry);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(4LL << 30));
        }
        const qint64 readBefore = bytesReadByThisProcess();
        QVERIFY(readBefore >= 0);
        Result result;
        ImageLoader::shared()->load(address, result.completion());
        QTRY_COMPARE(result.calls, 1);
        QCOMPARE(result.image.size(), QSize(200, 150));
        QCOMPARE(result.cacheType, ImageLoader::CacheType::None);
        QCOMPARE(requestsFor(path), 1);
        // Less than the picture's download cap was read in all (the picture itself included).
        const qint64 read = bytesReadByThisProcess() - readBefore;
        QVERIFY2(read < ImageLoader::kMaximumDownloadBytes / 8, qPrintable(QString::number(read)));
        // The entry now holds the fetched picture.
        QVERIFY(QFileInfo(entry).size() < ImageLoader::kMaximumDownloadBytes);
        QCOMPARE(ImageLoader::shared()->cachedBytes(address).size(), QFileInfo(entry).size());
    }

    // A view laid out with no room asks for nothing; given room, it loads for its size.
    void viewWithNoRoomAsksForNothing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("0 x 0") << QSize(0, 0);
        QTest::newRow("no width") << QSize(0, 90);
        QTest::newRow("no height") << QSize(120, 0);
    }
    void viewWithNoRoomAsksForNothing()
    {
        QFETCH(QSize, size);
        const QString path = "/pic/480x360/room.jpg";
        QWidget shown;
        shown.resize(200, 200);
        shown.show();
        ImageView view(&shown);
        view.show();
        view.setContentMode(ImageView::ScaleAspectFill);
        view.resize(size);
        view.setImageWithURL(picture(path));
        QCOMPARE(ImageLoader::shared()->activeLoadCount(), 0);
        QVERIFY(!view.isLoadingImage());
        view.resize(120, 90);
        QCOMPARE(ImageLoader::shared()->activeLoadCount(), 1);
        QTRY_VERIFY(view.hasImage());
        QVERIFY(view.image().width() < 480);
        QCOMPARE(requestsFor(path), 1);
        // Rebound while it has no room: the earlier load is gone and nothing new is asked for.
        view.resize(0, 0);
        view.setImageWithURL(picture("/pic/480x360/other-room.jpg"));
        QCOMPARE(ImageLoader::shared()->activeLoadCount(), 0);
        QCOMPARE(requestsFor("/pic/480x360/other-room.jpg"), 0);
    }

    void largePicturesAreDecodedScaledDown()
    {
        ImageLoader::shared()->setMaximumDecodeSize(QSize(300, 300));
        Result result;
        ImageLoader::shared()->load(picture("/pic/1200x600/big.png"), result.completion());
        QTRY_COMPARE(result.calls, 1);
        QCOMPARE(result.image.size(), QSize(300, 150));
        // The decoder refuses a declared size past the limit before reading any pixel.
        QVERIFY(ImageLoader::decode(QByteArray(), QSize(100, 100)).isNull());
    }

    // A request names the size it fills: the picture is decoded just large enough to cover it, the
    // memory cache answers the covers it serves, and a larger need decodes the stored bytes again.
    void picturesAreDecodedForTheSizeTheyCover()
    {
        ImageLoader *loader = ImageLoader::shared();
        const QString address = picture("/pic/640x360/cover.jpg");
        const auto load = [&](const QSize &cover, Result &result) {
            return loader->load(address, ImageLoader::NoOption, {}, result.completion(), nullptr, cover);
        };
        Result small;
        load(QSize(100, 100), small);
        QTRY_COMPARE(small.calls, 1);
        QCOMPARE(small.image.size(), QSize(177, 100));
        Result smaller;
        QCOMPARE(load(QSize(50, 50), smaller), ImageLoader::Token(0)); // from memory, at once
        QCOMPARE(smaller.image.size(), QSize(177, 100));
        Result larger;
        load(QSize(300, 300), larger);
        QTRY_COMPARE(larger.calls, 1);
        QCOMPARE(larger.image.size(), QSize(533, 300));
        QCOMPARE(larger.cacheType, ImageLoader::CacheType::Disk);
        Result whole;
        load(QSize(), whole);
        QTRY_COMPARE(whole.calls, 1);
        QCOMPARE(whole.image.size(), QSize(640, 360));
        // A cover larger than the picture takes it whole; the whole one now answers every cover.
        Result anyCover;
        QCOMPARE(load(QSize(1000, 1000), anyCover), ImageLoader::Token(0));
        QCOMPARE(anyCover.image.size(), QSize(640, 360));
        QCOMPARE(requestsFor("/pic/640x360/cover.jpg"), 1);

        // A request that needs more joins a decoding already under way: it is answered by a second
        // decoding of the same bytes, the first request by the first.
        loader->clearMemory();
        Result first;
        Result joined;
        load(QSize(100, 100), first); // from the disk: the decoding starts inside the call
        load(QSize(), joined);
        QTRY_COMPARE(joined.calls, 1);
        QCOMPARE(first.calls, 1);
        QCOMPARE(first.image.size(), QSize(177, 100));
        QCOMPARE(joined.image.size(), QSize(640, 360));
        QCOMPARE(requestsFor("/pic/640x360/cover.jpg"), 1);
    }

    // A JPEG whose orientation tag turns it is scaled before it turns: the cover still holds in the
    // orientation the picture is shown in.
    void turnedPicturesCoverTheirShownSize()
    {
        QImage wide(400, 100, QImage::Format_RGB32);
        wide.fill(Qt::darkCyan);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(wide));
        QCOMPARE(ImageLoader::decode(buffer.data(), QSize(2560, 2560)).size(), QSize(100, 400));
        bool reduced = false;
        const QImage covering =
            ImageLoader::decode(buffer.data(), QSize(2560, 2560), QSize(50, 100), &reduced);
        QVERIFY(reduced);
        QCOMPARE(covering.size(), QSize(50, 200));
    }

    // A view decodes its picture for its own size, and again when it grows past it; a view whose
    // picture is zoomed or saved keeps it whole.
    void viewsDecodeForTheirSize()
    {
        const QString address = picture("/pic/640x360/grows.jpg");
        ImageView view;
        view.resize(100, 60);
        view.show();
        view.setContentMode(ImageView::ScaleAspectFill);
        view.setImageWithURL(address);
        QTRY_VERIFY(view.hasImage());
        const QSize first = view.image().size();
        QVERIFY2(first.width() < 640 && first.width() >= 100 && first.height() >= 60,
                 qPrintable(QStringLiteral("%1x%2").arg(first.width()).arg(first.height())));
        view.resize(320, 180);
        QTRY_VERIFY(view.image().width() >= 320 && view.image().height() >= 180);
        QVERIFY(view.image().width() < 640);
        view.resize(80, 45); // smaller: the picture held serves it
        QVERIFY(!view.isLoadingImage());

        ImageView whole;
        whole.resize(100, 60);
        whole.setDecodesAtViewSize(false);
        whole.setImageWithURL(address);
        QTRY_VERIFY(whole.hasImage());
        QCOMPARE(whole.image().size(), QSize(640, 360));
        QCOMPARE(requestsFor("/pic/640x360/grows.jpg"), 1);
    }

    void memoryCacheStaysWithinItsBytes()
    {
        ImageLoader loader(m_disk->path());
        loader.setMemoryCapacity(3 * 100 * 100 * 4);
        for (int i = 0; i < 8; ++i) {
            Result result;
            loader.load(picture(QStringLiteral("/pic/100x100/m%1.png").arg(i)), result.completion());
            QTRY_COMPARE(result.calls, 1);
            QVERIFY(loader.memoryCost() <= loader.memoryCapacity());
        }
        QVERIFY(loader.memoryCost() > 0);
        QVERIFY(!loader.cachedImage(picture("/pic/100x100/m7.png")).isNull());
        QVERIFY(loader.cachedImage(picture("/pic/100x100/m0.png")).isNull());
    }

    void usesTheAccessManagerItIsGiven()
    {
        QNetworkAccessManager manager;
        ImageLoader loader(m_disk->path());
        loader.setNetworkAccessManager(&manager);
        QCOMPARE(loader.networkAccessManager(), &manager);
        Result result;
        loader.load(picture("/pic/30x30/nam.jpg"), result.completion());
        QTRY_COMPARE(result.calls, 1);
        QVERIFY(!result.image.isNull());
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
