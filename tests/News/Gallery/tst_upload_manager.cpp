// The picture upload against the stand-in portal's forum host: scaling, the multipart body as the
// portal received it, the answer table, refusals and failures, cancelling a slow upload, one upload
// at a time, the source sheet with its camera and picker paths, and results kept from another user.
#include "Common/QXUser.h"
#include "ForumService.h"
#include "Gallery/UIImage+MD5.h"
#include "Gallery/UploadImageManager.h"
#include "Gallery/UploadProgressView.h"
#include "PortalFixture.h"
#include "PortalSignIn.h"
#include "ScreenTestHelpers.h"
#include "TestDataFolder.h"
#include "UserService.h"
#include "Wait.h"

#include "Foundation/Scheduler.h"
#include "Foundation/Settings.h"
#include "Network/HTTPTask.h"
#include "Services/FakeCamera.h"
#include "Services/FakeKeychain.h"
#include "Services/FolderPhotoLibrary.h"
#include "Services/Services.h"
#include "UI/ActionSheet.h"
#include "UI/AlertView.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/ProgressView.h"
#include "UI/StatusBar.h"
#include "UI/Window.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace ScreenTestHelpers;

namespace {

// A wildcard appended to the forum base URL, so one setFailure key covers /plugin.php whatever
// query it carries.
const QString kUploadPaths = QStringLiteral("/plugin.php*");

// A solid image of one color. Pictures of equal size but different color give different file
// names, which the digest test relies on.
QImage picture(int width, int height, QColor color = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Downcasts whatever camera Services holds. This is only valid while a FakeCamera is installed, as
// init arranges.
FakeCamera *camera()
{
    return static_cast<FakeCamera *>(Services::camera());
}

} // namespace

// Every optional member is emplaced in init and reset in cleanup, so each test function gets a
// fresh clock, data folder, portal and window. The test object itself lives across all of them.
class TestUploadManager : public QObject
{
    Q_OBJECT

    std::optional<VirtualClock> clock;
    std::optional<TestDataFolder> folder;
    std::optional<PortalFixture> portal;
    std::optional<Window> window;
    // Each result list handed to a success handler set up by prepare or cameraPath, in arrival
    // order.
    QList<QVariantList> successes;
    // Counts failure-handler calls. prepare's handler also checks that failures carry no results.
    int failures = 0;

    // A shared instance whose state outlives each test, which is why cleanup cancels uploads and
    // clears its handlers.
    UploadImageManager *manager() { return UploadImageManager::manager(); }

    // Signs the sample user in through the portal. Later checks expect the signed-in uid "10086".
    void signIn() { QVERIFY(PortalSignIn::sampleUser()); }

    // Keeps the kind and this test's handlers, as the sheet does, and closes the sheet with "取消".
    void prepare(int type)
    {
        // The kind and both handlers are kept by the manager even though the sheet is closed
        // without a choice. Later uploadImages calls report to these handlers.
        manager()->showUploadImageActionSheetInViewController(
            window->rootViewController(), type, [this](const QVariantList &results) { successes << results; },
            [this](const QVariantList &results) {
                QVERIFY(results.isEmpty());
                ++failures;
            });
        QCOMPARE(ActionSheet::visibleSheets().size(), 1);
        ActionSheet::visibleSheets().first()->tapButton(0);
        // Advances past the sheet's slide time so the sheet is gone before the test goes on.
        clock->advance(ActionSheet::kSlideMs + 16);
    }

    // Every request the forum service received on /plugin.php, whatever its query.
    QList<Portal::Request> uploads() { return (*portal)->requests(Portal::Service::Forum, "/plugin.php"); }

    void waitForEnd() { WAIT_VERIFY(!manager()->isUploading()); }

private slots:
    // Fake keychain and camera services, and a reset user, keep tokens and captures from leaking
    // between tests. The 375-wide window matches the screen width that the attachment test passes
    // to scaledImage.
    void init()
    {
        clock.emplace();
        folder.emplace();
        portal.emplace();
        QVERIFY((*portal)->isRunning());
        Services::setKeychain(std::make_unique<FakeKeychain>());
        Services::setCamera(std::make_unique<FakeCamera>());
        QXUser::resetSharedInstance();
        window.emplace(QSize(375, 667));
        window->setRootViewController(new ViewController);
        window->makeKeyAndVisible();
        successes.clear();
        failures = 0;
    }

    // The order matters: uploads stop and sheets and alerts go first. The window and user follow,
    // and flushDeletes runs the deferred deletions while the portal, folder and clock still exist,
    // before those are reset in reverse order of init.
    void cleanup()
    {
        if (manager()->isUploading())
            manager()->cancelUpload();
        for (ActionSheet *sheet : ActionSheet::visibleSheets())
            sheet->deleteLater();
        dismissAlerts();
        // Called with no controller and empty handlers to drop this test's handlers from the
        // manager. Any sheet this opens is deleted just below.
        manager()->showUploadImageActionSheetInViewController(nullptr, UploadImageManager::Avatar, {}, {});
        for (ActionSheet *sheet : ActionSheet::visibleSheets())
            sheet->deleteLater();
        window.reset();
        QXUser::resetSharedInstance();
        flushDeletes();
        portal.reset();
        folder.reset();
        clock.reset();
    }

    // Pictures are scaled to twice the screen width. 3000x4000 at 375 gives width 750 and height
    // 4000 * 750 / 3000 = 1000. 10x10 at 414 grows to 828x828. An invalid expected size means a
    // refusal: 4000x1 would become 750x0.1875, which is no pixel high, and 100x20000 would become
    // 750x150000.
    void scaledSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QSize>("expected"); // invalid: refused
        QTest::newRow("portrait photo at 375") << QSize(3000, 4000) << 375 << QSize(750, 1000);
        QTest::newRow("landscape at 320") << QSize(1000, 500) << 320 << QSize(640, 320);
        QTest::newRow("small picture grows") << QSize(10, 10) << 414 << QSize(828, 828);
        QTest::newRow("no pixels") << QSize(0, 0) << 375 << QSize();
        QTest::newRow("no width") << QSize(0, 300) << 375 << QSize();
        QTest::newRow("too tall to allocate") << QSize(100, 20000) << 375 << QSize();
        QTest::newRow("a line too thin to keep") << QSize(4000, 1) << 375 << QSize();
    }

    // The size computation and the image actually scaled must agree. A null image counts as a
    // refusal.
    void scaledSize()
    {
        QFETCH(QSize, picture);
        QFETCH(int, screenWidth);
        QFETCH(QSize, expected);
        const std::optional<QSize> size = UploadImageManager::scaledSize(picture, screenWidth);
        QCOMPARE(size.value_or(QSize()), expected);
        const QImage scaled =
            UploadImageManager::scaledImage(::picture(picture.width(), picture.height()), screenWidth);
        QCOMPARE(scaled.isNull() ? QSize() : scaled.size(), expected);
    }

    void fileNameIsTheUpperCaseDigestOfThePng()
    {
        const QImage image = picture(20, 10);
        const QString name = UploadImageManager::fileName(image);
        // 32 upper-case hexadecimal digits followed by .jpg, equal to Digest::md5 of the image.
        QVERIFY(QRegularExpression("^[0-9A-F]{32}\\.jpg$").match(name).hasMatch());
        QCOMPARE(name, Digest::md5(image) + ".jpg");
        QVERIFY(UploadImageManager::fileName(picture(20, 10, Qt::red)) != name);
    }

    // results is the list length, or -1 when results() refuses the answer with no value. Avatar
    // answers need code as the number 0 and a web address in result.avatar.middle. Attachment
    // answers give one entry per picture, so three entries against two pictures yield two. A
    // missing list yields zero entries rather than a refusal, and entries of the wrong type still
    // yield two results with empty url and aid.
    void answers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("results"); // -1: a refusal
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("aid");
        QTest::newRow("avatar") << 0
                                << QByteArray(
                                       "{\"code\":0,\"result\":{\"avatar\":{\"middle\":\"http://a/1.jpg\"}}}")
                                << 1 << "http://a/1.jpg"
                                << "111";
        QTest::newRow("code as text")
            << 0 << QByteArray("{\"code\":\"0\",\"result\":{\"avatar\":{\"middle\":\"http://a/1.jpg\"}}}")
            << -1 << ""
            << "";
        QTest::newRow("code 1") << 0 << QByteArray("{\"code\":1,\"msg\":\"x\"}") << -1 << ""
                                << "";
        QTest::newRow("an array") << 0 << QByteArray("[]") << -1 << ""
                                  << "";
        QTest::newRow("avatar without its address") << 0 << QByteArray("{\"code\":0}") << -1 << ""
                                                    << "";
        QTest::newRow("avatar address of null")
            << 0 << QByteArray("{\"code\":0,\"result\":{\"avatar\":{\"middle\":null}}}") << -1 << ""
            << "";
        QTest::newRow("avatar address not on the web")
            << 0 << QByteArray("{\"code\":0,\"result\":{\"avatar\":{\"middle\":\"file:///etc/passwd\"}}}")
            << -1 << ""
            << "";
        // The first entry's numeric aid 7 is expected back as the text "7".
        QTest::newRow("attachments, extra entries dropped")
            << 1
            << QByteArray("{\"code\":0,\"result\":[{\"url\":\"http://f/"
                          "1.jpg\",\"aid\":7},{\"url\":\"u2\",\"aid\":\"8\"},{\"url\":\"u3\"}]}")
            << 2 << "http://f/1.jpg"
            << "7";
        QTest::newRow("attachments without a list")
            << 1 << QByteArray("{\"code\":0,\"result\":{}}") << 0 << ""
            << "";
        QTest::newRow("attachment entries of the wrong type")
            << 1 << QByteArray("{\"code\":0,\"result\":[3,\"x\"]}") << 2 << ""
            << "";
    }

    void answers()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, answer);
        QFETCH(int, results);
        QFETCH(QString, url);
        QFETCH(QString, aid);
        const QList<QImage> pictures{picture(750, 1000), picture(750, 500)};
        // Text that does not parse becomes a null QJsonValue. Otherwise the document is passed
        // through a QVariant into a QJsonValue.
        const std::optional<QVariantList> list = UploadImageManager::results(
            QJsonDocument::fromJson(answer).isNull()
                ? QJsonValue()
                : QJsonValue::fromVariant(QJsonDocument::fromJson(answer).toVariant()),
            type, pictures);
        QCOMPARE(list ? int(list->size()) : -1, results);
        if (results > 0) {
            const QVariantMap first = list->first().toMap();
            QCOMPARE(first.value("url").toString(), url);
            QCOMPARE(first.value("aid").toString(), aid);
            // The first result carries the first picture as given, not a rescaled copy.
            QCOMPARE(first.value("img").value<QImage>(), pictures.first());
        }
    }

    void avatarUploadAsThePortalReceivedIt()
    {
        signIn();
        prepare(UploadImageManager::Avatar);
        QWidget control;
        manager()->uploadImages({picture(3000, 4000)}, nullptr, &control);
        QVERIFY(manager()->isUploading());
        // While the upload runs, the control passed in ignores the mouse, and the progress card
        // shows "正在上传".
        QVERIFY(control.testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(UploadProgressView::shareInstance()->isVisible());
        QCOMPARE(UploadProgressView::shareInstance()->titleLabel()->text(), QString("正在上传"));
        waitForEnd();
        QVERIFY(!control.testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!UploadProgressView::shareInstance()->isVisible());
        // Across the overlay layer and the window, exactly one HUD appears, "上传成功".
        QCOMPARE(hudTexts(window->overlayLayer()) + hudTexts(&*window), QStringList{"上传成功"});
        QCOMPARE(successes.size(), 1);
        QCOMPARE(failures, 0);
        const QVariantMap result = successes.first().first().toMap();
        QCOMPARE(result.value("aid").toString(), QString("111"));
        // 3000x4000 at width 375 arrives as 750x1000.
        QCOMPARE(result.value("img").value<QImage>().size(), QSize(750, 1000));

        QCOMPARE(uploads().size(), 1);
        const Portal::Request request = uploads().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.queryValue("class"), QString("ucface"));
        // The query is expected to end with a bare '&'. The app id travels in the APPID header,
        // not in the query.
        QCOMPARE(request.url.query(QUrl::FullyEncoded).endsWith('&'), true);
        QVERIFY(!request.hasQuery("appid"));
        QCOMPARE(request.header("APPID"), Settings::appId().toUtf8());
        const auto parts = ForumService::parseMultipart(request.header("Content-Type"), request.body);
        QVERIFY(parts);
        QStringList fields;
        QHash<QString, QByteArray> values;
        QList<ForumService::Part> files;
        for (const ForumService::Part &part : *parts) {
            if (part.hasFileName) {
                files << part;
            } else {
                // Every plain field must come before the first file part.
                QVERIFY2(files.isEmpty(), "fields come before the files");
                fields << part.name;
                values.insert(part.name, part.body);
            }
        }
        // In the forum service's order, as the portal received them.
        QCOMPARE(fields, (QStringList{"uid", "file_name", "file_type", "token"}));
        QCOMPARE(values.value("uid"), QByteArray("10086"));
        QCOMPARE(values.value("token"), QXUser::sharedInstance()->token().toUtf8());
        QCOMPARE(values.value("file_type"), QByteArray("jpg"));
        QCOMPARE(files.size(), 1);
        const ForumService::Part file = files.first();
        // The file_name field, the part name and the part's file name are all the file name of the
        // image that was sent.
        QCOMPARE(QString::fromUtf8(values.value("file_name")), file.name);
        QCOMPARE(file.fileName, file.name);
        QCOMPARE(file.name, UploadImageManager::fileName(result.value("img").value<QImage>()));
        QCOMPARE(file.contentType, QByteArray("image/jpeg"));
        // No "Exif" bytes are expected in the JPEG body, and the body must decode back to
        // 750x1000.
        QVERIFY(!file.body.contains("Exif"));
        QImage sent;
        QVERIFY(sent.loadFromData(file.body, "JPG"));
        QCOMPARE(sent.size(), QSize(750, 1000));

        // The avatar host serves the new picture at the address handed back.
        const QString url = result.value("url").toString();
        // The returned address points at the portal's avatar service.
        QVERIFY(url.startsWith((*portal)->baseUrl(Portal::Service::Avatar)));
    }

    void attachmentsKeepTheirOrder()
    {
        signIn();
        prepare(UploadImageManager::Attachment);
        // 1000x500 and 400x800 at width 375 become 750x375 and 750x1500.
        const QList<QImage> pictures{picture(1000, 500, Qt::red), picture(400, 800, Qt::blue)};
        manager()->uploadImages(pictures, nullptr, nullptr);
        waitForEnd();
        QCOMPARE(successes.size(), 1);
        QCOMPARE(successes.first().size(), 2);
        const Portal::Request request = uploads().first();
        QCOMPARE(request.queryValue("class"), QString("attachment"));
        const auto parts = ForumService::parseMultipart(request.header("Content-Type"), request.body);
        QVERIFY(parts);
        QStringList names;
        QString joined;
        for (const ForumService::Part &part : *parts) {
            if (part.hasFileName)
                names << part.name;
            else if (part.name == "file_name")
                joined = QString::fromUtf8(part.body);
        }
        const QStringList expected{
            UploadImageManager::fileName(UploadImageManager::scaledImage(pictures.at(0), 375)),
            UploadImageManager::fileName(UploadImageManager::scaledImage(pictures.at(1), 375))};
        QCOMPARE(names, expected);
        // With several files, file_name holds their names joined by commas, in the order given.
        QCOMPARE(joined, expected.join(','));
        QCOMPARE(successes.first().at(1).toMap().value("img").value<QImage>().size(), QSize(750, 1500));
    }

    // The failure column selects a code: 0 none, 1 server error, 2 code as text, 3 not JSON, 4
    // dropped connection. Only the first row runs unsigned.
    void refusalsAndFailures_data()
    {
        QTest::addColumn<int>("failure"); // 0 none, 1 server error, 2 code as text, 3 not JSON, 4 dropped
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("token the forum does not know") << 0 << false;
        QTest::newRow("server error") << 1 << true;
        QTest::newRow("code as text") << 2 << true;
        QTest::newRow("not JSON") << 3 << true;
        QTest::newRow("connection dropped") << 4 << true;
    }

    void refusalsAndFailures()
    {
        QFETCH(int, failure);
        QFETCH(bool, signedIn);
        if (signedIn) {
            signIn();
        } else {
            // Without signing in, an unknown token with the sample uid lets the forum itself
            // refuse the upload.
            QXUser::sharedInstance()->setToken("not-a-token");
            QXUser::sharedInstance()->setUid("10086");
        }
        const QString key = (*portal)->baseUrl(Portal::Service::Forum) + kUploadPaths;
        if (failure == 1)
            (*portal)->setFailure(key, Portal::Failure::serverError());
        else if (failure == 2)
            (*portal)->setFailure(
                key, Portal::Failure::custom(
                         "{\"code\":\"0\",\"result\":{\"avatar\":{\"middle\":\"http://x/y\"}}}"));
        else if (failure == 3)
            (*portal)->setFailure(key, Portal::Failure::custom("<html>ok</html>", "text/html"));
        else if (failure == 4)
            (*portal)->setFailure(key, Portal::Failure::dropConnection());
        prepare(UploadImageManager::Avatar);
        // Read before uploading, so the test can check that a failed upload leaves the avatar
        // unchanged.
        const QString avatar = QXUser::sharedInstance()->avatar();
        manager()->uploadImages({picture(300, 300)}, nullptr, nullptr);
        waitForEnd();
        QCOMPARE(hudTexts(&*window), QStringList{"上传失败，请重试"});
        QCOMPARE(failures, 1);
        QVERIFY(successes.isEmpty());
        QCOMPARE(QXUser::sharedInstance()->avatar(), avatar);
    }

    void picturesThatCannotBeSentAreDroppedFirst()
    {
        signIn();
        prepare(UploadImageManager::Avatar);
        // A null image and a 100x20000 picture are both refused by scaling. With nothing left, the
        // failure HUD and handler come at once, before any request is sent.
        manager()->uploadImages({QImage(), picture(100, 20000)}, nullptr, nullptr);
        QVERIFY(!manager()->isUploading());
        QCOMPARE(hudTexts(&*window), QStringList{"上传失败，请重试"});
        QCOMPARE(failures, 1);
        QVERIFY(uploads().isEmpty());

        // A good picture among them is sent alone.
        manager()->uploadImages({QImage(), picture(200, 100)}, nullptr, nullptr);
        waitForEnd();
        QCOMPARE(successes.size(), 1);
        QCOMPARE(uploads().size(), 1);
    }

    void nothingToSendDoesNothing()
    {
        // Not signed in and with an empty list: there is no upload, no HUD and no failure call.
        prepare(UploadImageManager::Avatar);
        manager()->uploadImages({}, nullptr, nullptr);
        QVERIFY(!manager()->isUploading());
        QVERIFY(hudTexts(&*window).isEmpty());
        QCOMPARE(failures, 0);
    }

    void cancelDuringASlowAnswer()
    {
        signIn();
        (*portal)->setFailure((*portal)->baseUrl(Portal::Service::Forum) + kUploadPaths,
                              Portal::Failure::delay(600000));
        prepare(UploadImageManager::Avatar);
        QWidget control;
        manager()->uploadImages({picture(400, 400)}, nullptr, &control);
        WAIT_VERIFY(uploads().size() == 1);

        // A second upload while this one runs is refused: the card stays this upload's.
        QWidget secondControl;
        // A QPointer, so the test can see the running task being deleted later.
        const QPointer<HTTPTask> running = manager()->requestOperation();
        // A second upload while the first is running is refused. The task stays the same and the
        // second control keeps its mouse input.
        manager()->uploadImages({picture(10, 10)}, nullptr, &secondControl);
        QCOMPARE(manager()->requestOperation(), running.data());
        QVERIFY(!secondControl.testAttribute(Qt::WA_TransparentForMouseEvents));

        // Cancelling takes effect at once: the card hides, the control is re-enabled, "上传取消成功"
        // shows, and the failure handler runs once.
        UploadProgressView::shareInstance()->cancelBtn()->click();
        QVERIFY(!manager()->isUploading());
        QVERIFY(!UploadProgressView::shareInstance()->isVisible());
        QVERIFY(!control.testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(hudTexts(&*window), QStringList{"上传取消成功"});
        QCOMPARE(failures, 1);
        QVERIFY(successes.isEmpty());
        flushDeletes();
        // The cancelled task is gone once deferred deletions run, and no second request reached
        // the portal.
        QVERIFY(running.isNull());
        QCOMPARE(uploads().size(), 1);
    }

    void aResultForAnotherUserIsNotHandedOver()
    {
        signIn();
        // Runs the 1000 ms delay on the virtual clock, so logout comes before the answer arrives.
        portal->delayOnVirtualClock();
        (*portal)->setFailure((*portal)->baseUrl(Portal::Service::Forum) + kUploadPaths,
                              Portal::Failure::delay(1000));
        prepare(UploadImageManager::Avatar);
        manager()->uploadImages({picture(400, 400)}, nullptr, nullptr);
        WAIT_VERIFY(uploads().size() == 1);
        QXUser::sharedInstance()->logout();
        // Releases the delayed answer after logout. The result must reach no handler and must
        // leave the logged-out avatar empty.
        clock->advance(1000);
        waitForEnd();
        QVERIFY(successes.isEmpty());
        QCOMPARE(QXUser::sharedInstance()->avatar(), QString());
    }

    // Progress is clamped to between 0 and 1. Not-a-number and infinite values are shown as 0, so
    // HUGE_VAL gives 0 where 3.0 gives 1.
    void progressStaysWithinItsBounds_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("shown");
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("below") << -0.2 << 0.0;
        QTest::newRow("above") << 3.0 << 1.0;
        QTest::newRow("not a number") << std::nan("") << 0.0;
        QTest::newRow("infinite") << HUGE_VAL << 0.0;
    }

    void progressStaysWithinItsBounds()
    {
        QFETCH(double, value);
        QFETCH(double, shown);
        ProgressView bar;
        bar.setProgress(value, true);
        // The target is set at once. The shown progress reaches it after the animation time.
        QCOMPARE(bar.targetProgress(), shown);
        clock->advance(ProgressView::kAnimationMs + 16);
        QCOMPARE(bar.progress(), shown);
    }

    // Type 0 is the avatar sheet and type 1 the attachment sheet. Both offer the same three
    // buttons.
    void sourceSheet_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("avatar") << 0 << "设置头像";
        QTest::newRow("attachments") << 1 << "选择照片来源";
    }

    void sourceSheet()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        manager()->showUploadImageActionSheetInViewController(window->rootViewController(), type, {}, {});
        QCOMPARE(ActionSheet::visibleSheets().size(), 1);
        ActionSheet *sheet = ActionSheet::visibleSheets().first();
        QCOMPARE(sheet->title(), title);
        QCOMPARE(sheet->buttonTitles(), (QStringList{"取消", "现在拍摄", "相册选取"}));
        // Button 0 closes the sheet without presenting anything or starting a capture.
        sheet->tapButton(0);
        clock->advance(ActionSheet::kSlideMs + 16);
        QVERIFY(!window->rootViewController()->presentedViewController());
        QVERIFY(camera()->captures.isEmpty());
    }

    void albumChoicePresentsThePickerWithADarkBar()
    {
        // An empty pictures folder, so the picker stays on its album list whatever the machine holds.
        QTemporaryDir pictures;
        Services::setPhotoLibrary(std::make_unique<FolderPhotoLibrary>(pictures.path()));
        manager()->showUploadImageActionSheetInViewController(window->rootViewController(), 0, {}, {});
        // Button 2 is the album choice. One virtual second lets the picker come up.
        ActionSheet::visibleSheets().first()->tapButton(2);
        clock->advance(1000);
        auto *picker =
            qobject_cast<NavigationController *>(window->rootViewController()->presentedViewController());
        QVERIFY(picker);
        QCOMPARE(picker->topViewController()->metaObject()->className(), "PhotoGroupsVC");
        // The picker's navigation bar is tinted RGB 40, 32, 73.
        QCOMPARE(picker->navigationBar()->barTintColor(), QColor(40, 32, 73));
    }

    void cameraPath()
    {
        signIn();
        // No camera: the alert, nothing else.
        camera()->available = false;
        manager()->showUploadImageActionSheetInViewController(window->rootViewController(), 0, {}, {});
        // Button 1 is the camera choice. With no camera it shows an alert and starts no capture.
        ActionSheet::visibleSheets().first()->tapButton(1);
        clock->advance(ActionSheet::kSlideMs + 16);
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        QCOMPARE(AlertView::visibleAlerts().first()->message(), QString("当前设备没有可用的相机"));
        AlertView::visibleAlerts().first()->tapButton(0);
        clock->advance(AlertView::kFadeMs + 16);
        QVERIFY(camera()->captures.isEmpty());

        // A camera: an avatar takes the square cut of the picture taken, on a light status bar.
        camera()->available = true;
        // Starts from the default status bar, so the switch to Light while capturing can be seen.
        StatusBar::setStyle(StatusBar::Default);
        manager()->showUploadImageActionSheetInViewController(
            window->rootViewController(), 0, [this](const QVariantList &results) { successes << results; },
            {});
        ActionSheet::visibleSheets().first()->tapButton(1);
        clock->advance(ActionSheet::kSlideMs + 16);
        QCOMPARE(camera()->captures.size(), 1);
        QVERIFY(camera()->captures.first().squareCrop);
        QCOMPARE(StatusBar::style(), StatusBar::Light);
        // For an avatar the 600x300 capture arrives as 750x750, a square at twice the 375 width.
        camera()->finish(picture(600, 300));
        waitForEnd();
        QCOMPARE(successes.size(), 1);
        QCOMPARE(successes.first().first().toMap().value("img").value<QImage>().size(), QSize(750, 750));

        // A cancelled capture sends nothing.
        manager()->showUploadImageActionSheetInViewController(window->rootViewController(), 0, {}, {});
        ActionSheet::visibleSheets().first()->tapButton(1);
        clock->advance(ActionSheet::kSlideMs + 16);
        // A null image from the camera counts as a cancelled capture: no upload starts and the
        // request count stays at one.
        camera()->finish(QImage());
        QVERIFY(!manager()->isUploading());
        QCOMPARE(uploads().size(), 1);
    }

    // The machine's own camera: without a video input, choosing the camera shows the alert.
    void withoutAVideoInputTheCameraChoiceShowsTheAlert()
    {
        Services::setCamera(nullptr);
        // The alert only appears when no camera is available, so the test is skipped on a machine
        // that has one.
        if (Services::camera()->isAvailable())
            QSKIP("this machine has a camera");
        manager()->showUploadImageActionSheetInViewController(window->rootViewController(), 0, {}, {});
        ActionSheet::visibleSheets().first()->tapButton(1);
        clock->advance(ActionSheet::kSlideMs + 16);
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        AlertView *alert = AlertView::visibleAlerts().first();
        QCOMPARE(alert->title(), QString("提示"));
        QCOMPARE(alert->message(), QString("当前设备没有可用的相机"));
        // The alert has a single button.
        QCOMPARE(alert->buttonTitles(), QStringList{"我知道了"});
        QVERIFY(!manager()->isUploading());
    }
};

QTEST_MAIN(TestUploadManager)
#include "tst_upload_manager.moc"
