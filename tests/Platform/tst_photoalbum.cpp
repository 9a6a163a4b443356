// The photo album in a folder: saving off the main thread, what is kept, names that never replace a
// file (with and without hard links), the umask's mode, failed writes, left-over temporary files.
#include "Foundation/DataFolder.h"
#include "Foundation/Workers.h"
#include "Services/FakePhotoAlbum.h"
#include "Services/FolderPhotoAlbum.h"
#include "Services/Services.h"
#include "Wait.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {
// Builds a solid-colour image so that a test can compare one pixel of the written file with the
// colour that was sent.
QImage picture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes an image in memory in the given format; the result plays the part of the original bytes
// handed to the album with the image.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Records what a completion was told: how many times it ran, the outcome and path of the last
// call, and whether that call came on the application's main thread.
struct Result
{
    int calls = 0;
    bool ok = false;
    QString path;
    bool onMainThread = false;
};

// The lambda holds the Result by reference, so the Result must outlive every save that could still
// call back.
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

// Qt Test runs each row of a _data slot through the slot of the same name and calls cleanup after
// each test.
class TestPhotoAlbum : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void savesIntoThePicturesFolderOffTheMainThread();
    void keepsOriginalBytesOrWritesPng_data();
    void keepsOriginalBytesOrWritesPng();
    void neverReplacesAFile_data();
    void neverReplacesAFile();
    void followsTheUmask_data();
    void followsTheUmask();
    void aFailedWriteLeavesNothing_data();
    void aFailedWriteLeavesNothing();
    void removesItsOwnStaleTemporaries();
    void aFolderThatCannotBeMadeFails();
    void nothingToSaveFails();
    void aGoneContextHearsNothing();
    void defaultFolderIsNamedAfterTheClient();
    void registryHoldsTheAlbum();
};

// Saves through the asynchronous path into a newsclient folder that does not exist yet.
void TestPhotoAlbum::savesIntoThePicturesFolderOffTheMainThread()
{
    QTemporaryDir pictures;
    const QString folder = QDir(pictures.path()).filePath(QStringLiteral("newsclient"));
    FolderPhotoAlbum album(folder);
    Result result;
    // No original bytes and no context: the image itself is written, and the completion is tied to
    // no object.
    album.save(picture(40, 30, Qt::red), {}, nullptr, recorder(result));
    QCOMPARE(result.calls, 0); // never inside the call
    WAIT_COMPARE(result.calls, 1);
    QVERIFY(result.ok);
    QVERIFY(result.onMainThread);
    // The file lies directly in the album folder, so the save created that folder itself.
    QCOMPARE(QFileInfo(result.path).absolutePath(), folder);
    const QImage written(result.path);
    QCOMPARE(written.size(), QSize(40, 30));
    QCOMPARE(written.pixelColor(5, 5), QColor(Qt::red));
    // No temporary file stays behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Each row gives the bytes sent with the picture, the suffix the file must have, and whether the
// file must hold those bytes unchanged; empty, non-picture and BMP bytes lead to a fresh PNG of
// the image instead.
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

// Calls the synchronous write directly; an empty path means failure, and the error text then says
// why.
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
    // Re-encoded rows cannot match the sent bytes, so for them only a PNG of the original 16x16
    // size is checked.
    if (keptAsSent)
        QCOMPARE(stored, bytes);
    else
        QCOMPARE(QImage::fromData(stored, "PNG").size(), QSize(16, 16));
}

// Turns both test hooks off after each test, so that refused links or failing writes do not carry
// over into the next one.
void TestPhotoAlbum::cleanup()
{
    FolderPhotoAlbum::refuseLinksForTesting(0);
    DataFolder::failWritesForTesting(0);
}

// Hard links, and a file system without them (link() fails as vfat's does).
static void linkRows()
{
    QTest::addColumn<bool>("withoutLinks");
    QTest::newRow("hard links") << false;
    QTest::newRow("no hard links") << true;
}

void TestPhotoAlbum::neverReplacesAFile_data()
{
    linkRows();
}

void TestPhotoAlbum::neverReplacesAFile()
{
    QFETCH(bool, withoutLinks);
    // EPERM makes every link attempt fail, as it would on a file system without hard links; 0
    // turns the refusal off.
    FolderPhotoAlbum::refuseLinksForTesting(withoutLinks ? EPERM : 0);
    QTemporaryDir pictures;
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    QStringList paths;
    // Within one millisecond the names differ only by their number.
    for (const QColor &colour : colours)
        paths << FolderPhotoAlbum::write(pictures.path(), picture(8, 8, colour), {});
    // Three different paths from three quick writes show that no name was reused.
    QCOMPARE(QSet<QString>(paths.cbegin(), paths.cend()).size(), 3);
    // Each file still holds its own colour, so no later write replaced an earlier one.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QImage(paths.at(i)).pixelColor(2, 2), colours.at(i));
    // No temporary file and no empty name stay behind.
    QCOMPARE(QDir(pictures.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Rows pair a umask with the permission bits the file must get, 0666 without the masked bits: 0666
// & ~022 = 0644, & ~002 = 0664, & ~077 = 0600.
void TestPhotoAlbum::followsTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("withoutLinks");
    QTest::addColumn<int>("mode");
    QTest::newRow("022") << 022 << false << 0644;
    QTest::newRow("002") << 002 << false << 0664;
    QTest::newRow("077") << 077 << false << 0600;
    QTest::newRow("022, no hard links") << 022 << true << 0644;
}

void TestPhotoAlbum::followsTheUmask()
{
    QFETCH(int, mask);
    QFETCH(bool, withoutLinks);
    QFETCH(int, mode);
    FolderPhotoAlbum::refuseLinksForTesting(withoutLinks ? EPERM : 0);
    QTemporaryDir pictures;
    // The umask is process-wide, so the old mask is put back straight after the write, before any
    // check can fail and leave the test early.
    const mode_t before = ::umask(mode_t(mask));
    const QString path = FolderPhotoAlbum::write(pictures.path(), picture(8, 8, Qt::red), {});
    ::umask(before);
    QVERIFY(!path.isEmpty());
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Only the permission bits (07777) are compared; the file-type bits are masked off.
    QCOMPARE(int(info.st_mode & 07777), mode);
}

void TestPhotoAlbum::aFailedWriteLeavesNothing_data()
{
    linkRows();
}

void TestPhotoAlbum::aFailedWriteLeavesNothing()
{
    QFETCH(bool, withoutLinks);
    FolderPhotoAlbum::refuseLinksForTesting(withoutLinks ? EPERM : 0);
    QTemporaryDir pictures;
    // A full disk after 10 bytes; no error text asked for.
    DataFolder::failWritesForTesting(ENOSPC, 10);
    // Even with no error pointer, the failed write returns an empty path and leaves no file
    // behind, hidden or not.
    QVERIFY(FolderPhotoAlbum::write(pictures.path(), picture(40, 30, Qt::red), {}).isEmpty());
    QVERIFY(QDir(pictures.path()).isEmpty(QDir::Files | QDir::Hidden | QDir::System));
    QString error;
    // The hook is set again without a byte count, and this time an error pointer is given and must
    // receive a message.
    DataFolder::failWritesForTesting(ENOSPC);
    QVERIFY(FolderPhotoAlbum::write(pictures.path(), picture(40, 30, Qt::red), {}, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    QVERIFY(QDir(pictures.path()).isEmpty(QDir::Files | QDir::Hidden | QDir::System));
}

// Plants four files whose names and ages decide what a write removes: only the album's own
// temporary file that is two hours old may go.
void TestPhotoAlbum::removesItsOwnStaleTemporaries()
{
    QTemporaryDir pictures;
    const QDir dir(pictures.path());
    // Creates a small file and backdates its modification time by ageSeconds.
    const auto make = [&dir](const QString &name, qint64 ageSeconds) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("partial");
        QVERIFY(file.flush()); // the write is on disk before the time is set
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
    };
    make(".album-Stale123", 2 * 3600); // left by a save that stopped in the middle
    make(".album-Recent45", 60);       // perhaps another client saving right now
    make(".other-Stale678", 2 * 3600); // not the album's
    make("IMG_old.jpg", 2 * 3600);
    const QString saved = FolderPhotoAlbum::write(pictures.path(), picture(8, 8, Qt::red), {});
    QVERIFY(!saved.isEmpty());
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    names.removeOne(QFileInfo(saved).fileName());
    // After the new picture is dropped from the list, the recent temporary file, the foreign one
    // and the old picture must all remain.
    QCOMPARE(names, (QStringList{".album-Recent45", ".other-Stale678", "IMG_old.jpg"}));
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
    // The album's folder path names a regular file, so making the folder has to fail.
    FolderPhotoAlbum album(blocked);
    Result result;
    album.save(picture(8, 8, Qt::red), {}, nullptr, recorder(result));
    // The completion still comes exactly once, reporting failure with no path.
    WAIT_COMPARE(result.calls, 1);
    QVERIFY(!result.ok);
    QVERIFY(result.path.isEmpty());
    // The blocking file keeps its content, so the failed save did not overwrite it.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep"));
    // The static failure text is checked against the fixed message.
    QCOMPARE(PhotoAlbum::failureText(), QStringLiteral("保存失败，请重试"));
}

void TestPhotoAlbum::nothingToSaveFails()
{
    QTemporaryDir pictures;
    // A null image fails even when bytes are given, and nothing is created.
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
    // The context is deleted before any event is processed, so the first completion's target is
    // gone by the time it would be delivered.
    context.reset();
    album.save(picture(8, 8, Qt::red), {}, nullptr, recorder(other));
    // Both writes end and post their completions; only the second is heard.
    Workers::pool()->waitForDone();
    // The pool is drained first so that both completions are already posted; processEvents then
    // delivers them.
    QCoreApplication::processEvents();
    QCOMPARE(other.calls, 1);
    QCOMPARE(result.calls, 0);
    // Both files exist: deleting the context drops only its completion, not the save.
    QCOMPARE(QDir(pictures.path()).entryList(QDir::Files).size(), 2);
}

void TestPhotoAlbum::defaultFolderIsNamedAfterTheClient()
{
    // Setting the application name here keeps the check independent of the test binary's name.
    QCoreApplication::setApplicationName(QStringLiteral("newsclient"));
    FolderPhotoAlbum album;
    QCOMPARE(QFileInfo(album.folder()).fileName(), QStringLiteral("newsclient"));
}

void TestPhotoAlbum::registryHoldsTheAlbum()
{
    // Before any replacement, the registry hands out a FolderPhotoAlbum.
    QVERIFY(dynamic_cast<FolderPhotoAlbum *>(Services::photoAlbum()));
    auto fake = std::make_unique<FakePhotoAlbum>();
    FakePhotoAlbum *recorded = fake.get();
    // The registry takes ownership; the raw pointer is used only while the registry still holds
    // the fake.
    Services::setPhotoAlbum(std::move(fake));
    QCOMPARE(Services::photoAlbum(), recorded);
    Result result;
    Services::photoAlbum()->save(picture(4, 4, Qt::red), {}, nullptr, recorder(result));
    QCOMPARE(recorded->saves.size(), size_t(1));
    // finish(0, …) ends the first recorded save; the second call shows that a save's completion
    // runs only once and keeps the first outcome, false.
    recorded->finish(0, false);
    recorded->finish(0, true); // a save ends once
    QCOMPARE(result.calls, 1);
    QVERIFY(!result.ok);
    // Resets the registry so that the fake does not reach later tests.
    Services::reset();
}

QTEST_MAIN(TestPhotoAlbum)
#include "tst_photoalbum.moc"
