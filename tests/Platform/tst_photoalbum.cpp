#include "Services/FakePhotoAlbum.h"
#include "Services/FolderPhotoAlbum.h"
#include "Services/Services.h"
#include "Wait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>

namespace {
QImage picture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

struct Result
{
    int calls = 0;
    bool ok = false;
    QString path;
    bool onMainThread = false;
};

PhotoAlbum::Completion recorder(Result &result)
{
    return [&result](bool ok, const QString &path) {
        ++result.calls;
        result.ok = ok;
        result.path = path;
        result.onMainThread = QThread::currentThread() == qApp->thread();
    };
}
} // namespace

class TestPhotoAlbum : public QObject
{
    Q_OBJECT

private slots:
    void savesIntoThePicturesFolderOffTheMainThread();
    void keepsOriginalBytesOrWritesPng_data();
    void keepsOriginalBytesOrWritesPng();
    void neverReplacesAFile();
    void aFolderThatCannotBeMadeFails();
    void nothingToSaveFails();
    void aGoneContextHearsNothing();
    void defaultFolderIsNamedAfterTheClient();
    void registryHoldsTheAlbum();
};

void TestPhotoAlbum::savesIntoThePicturesFolderOffTheMainThread()
{
    QTemporaryDir pictures;
    const QString folder = QDir(pictures.path()).filePath(QStringLiteral("newsclient"));
    FolderPhotoAlbum album(folder);
    Result result;
    album.save(picture(40, 30, Qt::red), {}, nullptr, recorder(result));
    QCOMPARE(result.calls, 0); // never inside the call
    WAIT_COMPARE(result.calls, 1);
    QVERIFY(result.ok);
    QVERIFY(result.onMainThread);
    QCOMPARE(QFileInfo(result.path).absolutePath(), folder);
    const QImage written(result.path);
    QCOMPARE(written.size(), QSize(40, 30));
    QCOMPARE(written.pixelColor(5, 5), QColor(Qt::red));
    // No temporary file stays behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestPhotoAlbum::keepsOriginalBytesOrWritesPng_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("keptAsSent");
    const QImage image = picture(16, 16, Qt::blue);
    QTest::newRow("jpeg kept") << encoded(image, "JPEG") << "jpg" << true;
    QTest::newRow("png kept") << encoded(image, "PNG") << "png" << true;
    QTest::newRow("no bytes") << QByteArray() << "png" << false;
    QTest::newRow("bytes of no picture") << QByteArray("<html>not a picture</html>") << "png" << false;
    QTest::newRow("bmp re-encoded") << encoded(image, "BMP") << "png" << false;
}

void TestPhotoAlbum::keepsOriginalBytesOrWritesPng()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(bool, keptAsSent);
    QTemporaryDir pictures;
    QString error;
    const QString path = FolderPhotoAlbum::write(pictures.path(), picture(16, 16, Qt::blue), bytes, &error);
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    QCOMPARE(QFileInfo(path).suffix(), suffix);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    if (keptAsSent)
        QCOMPARE(stored, bytes);
    else
        QCOMPARE(QImage::fromData(stored, "PNG").size(), QSize(16, 16));
}

void TestPhotoAlbum::neverReplacesAFile()
{
    QTemporaryDir pictures;
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths << FolderPhotoAlbum::write(pictures.path(), picture(8, 8, Qt::green), {});
    paths.removeDuplicates();
    QCOMPARE(paths.size(), 3);
    for (const QString &path : paths)
        QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QDir(pictures.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestPhotoAlbum::aFolderThatCannotBeMadeFails()
{
    QTemporaryDir pictures;
    // A file stands where the album's folder would be.
    const QString blocked = QDir(pictures.path()).filePath(QStringLiteral("newsclient"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    FolderPhotoAlbum album(blocked);
    Result result;
    album.save(picture(8, 8, Qt::red), {}, nullptr, recorder(result));
    WAIT_COMPARE(result.calls, 1);
    QVERIFY(!result.ok);
    QVERIFY(result.path.isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep"));
    QCOMPARE(PhotoAlbum::failureText(), QStringLiteral("保存失败，请重试"));
}

void TestPhotoAlbum::nothingToSaveFails()
{
    QTemporaryDir pictures;
    QVERIFY(FolderPhotoAlbum::write(pictures.path(), QImage(), QByteArray("no picture")).isEmpty());
    QVERIFY(QDir(pictures.path()).isEmpty(QDir::Files | QDir::Hidden));
}

void TestPhotoAlbum::aGoneContextHearsNothing()
{
    QTemporaryDir pictures;
    FolderPhotoAlbum album(pictures.path());
    Result result;
    Result other;
    auto context = std::make_unique<QObject>();
    album.save(picture(8, 8, Qt::red), {}, context.get(), recorder(result));
    context.reset();
    album.save(picture(8, 8, Qt::red), {}, nullptr, recorder(other));
    // Both writes end and post their completions; only the second is heard.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(other.calls, 1);
    QCOMPARE(result.calls, 0);
    QCOMPARE(QDir(pictures.path()).entryList(QDir::Files).size(), 2);
}

void TestPhotoAlbum::defaultFolderIsNamedAfterTheClient()
{
    QCoreApplication::setApplicationName(QStringLiteral("newsclient"));
    FolderPhotoAlbum album;
    QCOMPARE(QFileInfo(album.folder()).fileName(), QStringLiteral("newsclient"));
}

void TestPhotoAlbum::registryHoldsTheAlbum()
{
    QVERIFY(dynamic_cast<FolderPhotoAlbum *>(Services::photoAlbum()));
    auto fake = std::make_unique<FakePhotoAlbum>();
    FakePhotoAlbum *recorded = fake.get();
    Services::setPhotoAlbum(std::move(fake));
    QCOMPARE(Services::photoAlbum(), recorded);
    Result result;
    Services::photoAlbum()->save(picture(4, 4, Qt::red), {}, nullptr, recorder(result));
    QCOMPARE(recorded->saves.size(), size_t(1));
    recorded->finish(0, false);
    recorded->finish(0, true); // a save ends once
    QCOMPARE(result.calls, 1);
    QVERIFY(!result.ok);
    Services::reset();
}

QTEST_MAIN(TestPhotoAlbum)
#include "tst_photoalbum.moc"
