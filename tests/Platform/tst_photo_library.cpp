// The photo library over a temporary pictures folder: which files and folders become groups (regular
// picture files only: no FIFO, link, hidden file or text named .jpg), upright thumbnails of an
// EXIF-rotated JPEG, a truncated JPEG, bounded sizes, completions dropped with their context, the
// camera's square cut, and the choice of camera on a machine without a video input.
#include "TestDataFolder.h"
#include "Wait.h"

#include "Foundation/Workers.h"
#include "Services/Camera.h"
#include "Services/FolderPhotoLibrary.h"
#include "Services/Services.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <optional>

#include <sys/stat.h>

namespace {

QByteArray jpeg(int width, int height, QColor color = Qt::darkGreen)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// The JPEG with an EXIF block saying it is stored turned: orientation 6 (turn 90 degrees clockwise
// to show it).
QByteArray rotatedJpeg(int width, int height)
{
    const QByteArray plain = jpeg(width, height);
    QByteArray tiff("II\x2a\x00\x08\x00\x00\x00", 8);
    tiff += QByteArray("\x01\x00", 2);                                          // one entry
    tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00", 12); // orientation = 6
    tiff += QByteArray("\x00\x00\x00\x00", 4);                                  // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char((length >> 8) & 0xff);
    segment += char(length & 0xff);
    segment += payload;
    return plain.left(2) + segment + plain.mid(2);
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList names(const QStringList &paths)
{
    QStringList list;
    for (const QString &path : paths)
        list << QFileInfo(path).fileName();
    return list;
}

// Whether a library of that name is mapped into this process.
bool mapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}
} // namespace

class TestPhotoLibrary : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> pictures;
    std::optional<QTemporaryDir> outside;

    QString path(const QString &relative) const { return QDir(pictures->path()).filePath(relative); }

    QImage thumbnail(FolderPhotoLibrary &library, const QString &asset, int side)
    {
        bool done = false;
        QImage result;
        QObject context;
        library.requestThumbnail(asset, side, &context, [&](const QImage &picture) {
            result = picture;
            done = true;
        });
        if (!waitFor([&] { return done; }))
            qWarning("thumbnail never came");
        return result;
    }

private slots:
    void init()
    {
        pictures.emplace();
        outside.emplace();
        write(path("a.jpg"), jpeg(40, 20));
        write(path("rotated.jpg"), rotatedJpeg(40, 20));
        const QByteArray whole = jpeg(400, 300);
        write(path("truncated.jpg"), whole.left(whole.size() / 2));
        write(path("text.jpg"), "not a picture at all");
        write(path(".hidden.jpg"), jpeg(10, 10));
        QVERIFY(::mkfifo(QFile::encodeName(path("x.jpg")).constData(), 0600) == 0);
        write(QDir(outside->path()).filePath("secret.jpg"), jpeg(10, 10));
        QVERIFY(QFile::link(QDir(outside->path()).filePath("secret.jpg"), path("link.jpg")));
        QVERIFY(QFile::link(outside->path(), path("LinkedAlbum")));
        QVERIFY(QDir().mkpath(path("Empty")));
        write(path("Texts/notes.jpg"), "text");
        write(path("Holiday/b.png"), [] {
            QImage image(30, 60, QImage::Format_ARGB32);
            image.fill(Qt::red);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        }());
        write(path("Holiday/c.jpg"), jpeg(12, 12));
    }

    void cleanup()
    {
        pictures.reset();
        outside.reset();
    }

    void groupsHoldRegularPictureFilesOnly()
    {
        FolderPhotoLibrary library(pictures->path());
        const QList<PhotoLibrary::Group> groups = library.groups();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).name, QDir(pictures->path()).dirName());
        QCOMPARE(names(groups.at(0).assets), (QStringList{"a.jpg", "rotated.jpg", "truncated.jpg"}));
        QCOMPARE(groups.at(1).name, QString("Holiday"));
        QCOMPARE(names(groups.at(1).assets), (QStringList{"b.png", "c.jpg"}));
    }

    void aMissingFolderHasNoGroups()
    {
        FolderPhotoLibrary library(path("nowhere"));
        QVERIFY(library.groups().isEmpty());
        FolderPhotoLibrary file(path("a.jpg"));
        QVERIFY(file.groups().isEmpty());
    }

    void thumbnails_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("expected"); // invalid: no picture
        QTest::newRow("plain, scaled down") << "a.jpg" << 20 << QSize(20, 10);
        QTest::newRow("plain, small enough") << "a.jpg" << 100 << QSize(40, 20);
        QTest::newRow("stored turned, shown upright") << "rotated.jpg" << 100 << QSize(20, 40);
        QTest::newRow("stored turned, scaled") << "rotated.jpg" << 10 << QSize(5, 10);
        QTest::newRow("text named .jpg") << "text.jpg" << 100 << QSize();
        QTest::newRow("FIFO named .jpg") << "x.jpg" << 100 << QSize();
        QTest::newRow("link out of the folder") << "link.jpg" << 100 << QSize();
        QTest::newRow("missing") << "gone.jpg" << 100 << QSize();
    }

    void thumbnails()
    {
        QFETCH(QString, file);
        QFETCH(int, side);
        QFETCH(QSize, expected);
        FolderPhotoLibrary library(pictures->path());
        const QImage picture = thumbnail(library, path(file), side);
        QCOMPARE(picture.isNull() ? QSize() : picture.size(), expected);
        QCOMPARE(library.image(path(file), side).size(), picture.size());
    }

    void aTruncatedPictureAnswersWithoutAPicture()
    {
        FolderPhotoLibrary library(pictures->path());
        // The JPEG decoder would paint the missing half grey; a cut-off picture is no picture.
        QVERIFY(thumbnail(library, path("truncated.jpg"), 100).isNull());
        QVERIFY(library.image(path("truncated.jpg"), 100).isNull());
    }

    void aCompletionIsDroppedWithItsContext()
    {
        FolderPhotoLibrary library(pictures->path());
        bool called = false;
        auto *context = new QObject;
        library.requestThumbnail(path("a.jpg"), 10, context, [&called](const QImage &) { called = true; });
        delete context;
        // The decode ends and its hand-over is delivered: nothing reaches the gone context.
        Workers::pool()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!called);
    }

    void squareCut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("landscape") << QSize(600, 300) << QRect(150, 0, 300, 300);
        QTest::newRow("portrait") << QSize(300, 601) << QRect(0, 150, 300, 300);
        QTest::newRow("square") << QSize(50, 50) << QRect(0, 0, 50, 50);
    }

    void squareCut()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, kept);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        image.setPixelColor(kept.topLeft(), Qt::white);
        const QImage cut = Camera::squareCropped(image);
        QCOMPARE(cut.size(), kept.size());
        QCOMPARE(cut.pixelColor(0, 0), QColor(Qt::white));
        QVERIFY(Camera::squareCropped(QImage()).isNull());
    }

    // Qt Multimedia is not part of a start: the camera plugin, and with it Qt Multimedia, loads at the
    // first use of the camera. Without a video input (as here and in CI) the camera is the one that is
    // never available, and a capture ends at once with no picture.
    void cameraLoadsQtMultimediaAtFirstUse()
    {
        Services::setCamera(nullptr);
        QVERIFY(!mapped("libQt6Multimedia"));
        Camera *camera = Services::camera();
        QVERIFY(camera);
        QVERIFY(mapped("libnewsclient_camera"));
        QVERIFY(mapped("libQt6Multimedia"));
        if (camera->isAvailable())
            QSKIP("this machine has a camera");
        int calls = 0;
        QImage got(1, 1, QImage::Format_RGB32);
        camera->capture(nullptr, true, [&](const QImage &picture) {
            ++calls;
            got = picture;
        });
        QCOMPARE(calls, 1);
        QVERIFY(got.isNull());
        Services::setCamera(nullptr);
    }
};

QTEST_MAIN(TestPhotoLibrary)
#include "tst_photo_library.moc"
