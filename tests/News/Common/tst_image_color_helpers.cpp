// Colour and picture helpers: hex colours, the palette, generated pictures, fit and fill geometry,
// query parameters.
#include "Common/JVCommon.h"
#include "Common/JVImageHelper.h"
#include "Common/UIColor+CustomColors.h"
#include "Common/UIColor+HexColor.h"
#include "Common/UIImage+Additional.h"
#include "Common/UIImage+Helper.h"
#include "UI/ImageView.h"

#include <QTest>

class TestImageColorHelpers : public QObject
{
    Q_OBJECT
private slots:
    void hexColors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        // Rejected text is expected to give fully transparent black, so every invalid row below
        // compares against this colour.
        const QColor clear(0, 0, 0, 0);
        QTest::newRow("hash") << "#ED5C29" << QColor(237, 92, 41);
        QTest::newRow("0X") << "0XED5C29" << QColor(237, 92, 41);
        QTest::newRow("0x lower") << "0xed5c29" << QColor(237, 92, 41);
        QTest::newRow("lower, no prefix") << "ed5c29" << QColor(237, 92, 41);
        // Spaces and a trailing newline around the digits are expected to be trimmed before
        // parsing.
        QTest::newRow("blanks around") << "  #E74C3C \n" << QColor(231, 76, 60);
        // Only exactly six hexadecimal digits are accepted: five, eight (with alpha) and the
        // three-digit short form all fall back to the clear colour.
        QTest::newRow("five digits") << "ED5C2" << clear;
        QTest::newRow("with alpha") << "#ED5C29FF" << clear;
        QTest::newRow("short form") << "#FFF" << clear;
        QTest::newRow("not hexadecimal") << "#GG0000" << clear;
        // Sign characters inside the digits must be refused even though they could otherwise pass
        // as a number.
        QTest::newRow("signs") << "+F-1+F" << clear;
        QTest::newRow("empty") << "" << clear;
        // Full-width digits are Unicode digits but not ASCII hexadecimal, and are expected to be
        // rejected.
        QTest::newRow("full-width digits") << "１２３４５６" << clear;
    }
    void hexColors()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        // Comparing packed rgba values makes alpha part of the check, so a clear result cannot
        // match an opaque expectation.
        QCOMPARE(HexColor::colorWithHexString(text).rgba(), expected.rgba());
    }

    // An alpha of 0.5 is 127.5 on the 0 to 255 scale, which is expected to round to 128.
    void hexColorKeepsAlpha() { QCOMPARE(HexColor::colorWithHexString("#102030", 0.5).alpha(), 128); }

    // Over 201 draws, each colour must be one of the five palette colours and must differ from the
    // draw just before it.
    void randomCustomColorNeverRepeats()
    {
        const QList<QRgb> palette = {
            CustomColors::customGrayColor().rgb(), CustomColors::customRedColor().rgb(),
            CustomColors::customYellowColor().rgb(), CustomColors::customGreenColor().rgb(),
            CustomColors::customBlueColor().rgb()};
        QRgb previous = CustomColors::randomCustomColor().rgb();
        for (int i = 0; i < 200; ++i) {
            const QRgb next = CustomColors::randomCustomColor().rgb();
            QVERIFY(palette.contains(next));
            QVERIFY(next != previous);
            previous = next;
        }
        // Components above 255 are expected to be clamped, so 300 becomes 255.
        QCOMPARE(CustomColors::colorWithRed(300, 0, 128), QColor(255, 0, 128));
    }

    void generatedPictures()
    {
        const QImage solid = GeneratedImage::imageWithColor(Qt::red, QSizeF(4, 3));
        QCOMPARE(solid.size(), QSize(4, 3));
        QCOMPARE(solid.pixelColor(3, 2), QColor(Qt::red));
        // A zero width yields a null image rather than an empty picture.
        QVERIFY(GeneratedImage::imageWithColor(Qt::red, QSizeF(0, 3)).isNull());
        // Equal colours share the cached picture.
        const QImage first = GeneratedImage::imageWithColor(QColor(1, 2, 3));
        const QImage second = GeneratedImage::imageWithColor(QColor(1, 2, 3));
        // Equal cache keys show that both calls returned the same shared image data, not two
        // separate renderings.
        QCOMPARE(first.cacheKey(), second.cacheKey());
        // Without an explicit size the generated picture is 1 x 1.
        QCOMPARE(first.size(), QSize(1, 1));
        QCOMPARE(GeneratedImage::scaleToSize(solid, QSizeF(8, 8)).size(), QSize(8, 8));
        const QImage dashes = GeneratedImage::dashesImageWithSize(QSizeF(40, 20));
        // The size is checked independently of the device pixel ratio, so the pixel size may be
        // larger on high-density screens.
        QCOMPARE(dashes.deviceIndependentSize(), QSizeF(40, 20));
        QCOMPARE(dashes.pixelColor(20, 10).alpha(), 0); // transparent inside
        QVERIFY(!GeneratedImage::menuImage().isNull());
        QVERIFY(!GeneratedImage::popImageWithColor(Qt::black).isNull());
    }

    void fitSizes_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QSizeF>("expected");
        // The scale is min(320/300, 480/600) = 0.8, giving 240 x 480.
        QTest::newRow("too tall") << QSizeF(300, 600) << QSizeF(320, 480) << QSizeF(240, 480);
        // The scale is min(320/640, 480/100) = 0.5, giving 320 x 50.
        QTest::newRow("too wide") << QSizeF(640, 100) << QSizeF(320, 480) << QSizeF(320, 50);
        // A size that already fits is not enlarged.
        QTest::newRow("fits") << QSizeF(100, 100) << QSizeF(320, 480) << QSizeF(100, 100);
        QTest::newRow("exact width scales by 1") << QSizeF(320, 10) << QSizeF(320, 480) << QSizeF(320, 10);
        // A zero size must stay zero instead of producing a division by zero.
        QTest::newRow("zero size") << QSizeF(0, 0) << QSizeF(320, 480) << QSizeF(0, 0);
    }
    void fitSizes()
    {
        QFETCH(QSizeF, size);
        QFETCH(QSizeF, box);
        QFETCH(QSizeF, expected);
        QCOMPARE(JVImageHelper::fitSize(size, box), expected);
    }

    void fillSizes_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QRectF>("drawn");
        // The scale is max(100/200, 100/100) = 1, so the 200-wide picture is centred at x = (100 -
        // 200) / 2 = -50.
        QTest::newRow("wide into square") << QSizeF(200, 100) << QSizeF(100, 100) << QRectF(-50, 0, 200, 100);
        // The scale is max(100/50, 50/100) = 2, giving 100 x 200 centred at y = (50 - 200) / 2 =
        // -75.
        QTest::newRow("tall into wide") << QSizeF(50, 100) << QSizeF(100, 50) << QRectF(0, -75, 100, 200);
        QTest::newRow("same aspect") << QSizeF(20, 10) << QSizeF(40, 20) << QRectF(0, 0, 40, 20);
        // A zero picture gives a null rectangle.
        QTest::newRow("zero picture") << QSizeF(0, 0) << QSizeF(40, 20) << QRectF();
    }
    void fillSizes()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, size);
        QFETCH(QRectF, drawn);
        QCOMPARE(JVImageHelper::fillRect(picture, size), drawn);
    }

    void fillDrawsCentredAndZeroPicturesAreTransparent()
    {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 50; ++x)
                picture.setPixelColor(x, y, Qt::red); // the left quarter is cut off
        // Filling draws the picture at x = -50, so source columns 0 to 49 (red) fall outside and
        // view x = 2 shows source x = 52 (blue).
        const QImage filled = JVImageHelper::imageFillSize(picture, QSizeF(100, 100));
        QCOMPARE(filled.size(), QSize(100, 100));
        QCOMPARE(filled.pixelColor(2, 50), QColor(Qt::blue));
        // A null source still yields a canvas of the requested size, left transparent.
        const QImage empty = JVImageHelper::imageFillSize(QImage(), QSizeF(30, 20));
        QCOMPARE(empty.size(), QSize(30, 20));
        QCOMPARE(empty.pixelColor(10, 10).alpha(), 0);
        // Fitting 200 x 100 into 100 x 100 gives 100 x 50, centred at y 25 to 75, so y = 10 stays
        // transparent.
        const QImage fitted = JVImageHelper::imageFitInSize(picture, QSizeF(100, 100));
        QCOMPARE(fitted.pixelColor(50, 10).alpha(), 0); // above the fitted picture
        QCOMPARE(fitted.pixelColor(90, 50), QColor(Qt::blue));
        // The picture is centred without scaling at x 50 to 250, so x = 10 is empty and x = 60
        // shows source x = 10 (red).
        const QImage centred = JVImageHelper::imageCenterInSize(picture, QSizeF(300, 100));
        QCOMPARE(centred.pixelColor(10, 50).alpha(), 0);
        QCOMPARE(centred.pixelColor(60, 50), QColor(Qt::red));
    }

    void orientation()
    {
        QImage picture(2, 1, QImage::Format_RGB32);
        picture.setPixelColor(0, 0, Qt::red);
        picture.setPixelColor(1, 0, Qt::blue);
        // With no transformation the same image data is returned, as the equal cache keys show.
        QCOMPARE(JVImageHelper::unrotateImage(picture, QImageIOHandler::TransformationNone).cacheKey(),
                 picture.cacheKey());
        const QImage turned = JVImageHelper::unrotateImage(picture, QImageIOHandler::TransformationRotate90);
        QCOMPARE(turned.size(), QSize(1, 2));
        // A horizontal mirror swaps the two pixels, so blue moves to x = 0.
        const QImage mirrored = ImageResize::fixOrientation(picture, QImageIOHandler::TransformationMirror);
        QCOMPARE(mirrored.pixelColor(0, 0), QColor(Qt::blue));
        // A factor of 3 multiplies both sides, so 2 x 1 becomes 6 x 3.
        QCOMPARE(ImageResize::scaleImage(picture, 3).size(), QSize(6, 3));
    }

    void paramValues_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("found");
        // In the expected values, "not found" is a null string and "found but empty" is an empty
        // one; the found column tells them apart.
        QTest::newRow("after ?") << "a?aid=12&type=pic"
                                 << "aid"
                                 << "12" << true;
        QTest::newRow("after &") << "a?aid=12&type=pic"
                                 << "type"
                                 << "pic" << true;
        // A trailing '=' on the name is tolerated and matches the same parameter.
        QTest::newRow("name with =") << "a?aid=12&type=pic"
                                     << "aid="
                                     << "12" << true;
        // The name only counts when it starts the text or follows '?', '&' or '#'.
        QTest::newRow("inside another name") << "a?xaid=12"
                                             << "aid"
                                             << "" << false;
        // Only the first place where the name occurs is examined; because it sits inside "xaid",
        // the lookup fails even though "aid=2" follows.
        QTest::newRow("first occurrence decides") << "a?xaid=1&aid=2"
                                                  << "aid"
                                                  << "" << false;
        // '#' also starts parameters, and percent escapes in the value are decoded.
        QTest::newRow("after #, escapes") << "a#t=%41%42"
                                          << "t="
                                          << "AB" << true;
        QTest::newRow("at the start") << "aid=7"
                                      << "aid"
                                      << "7" << true;
        // Escaped bytes are decoded as UTF-8.
        QTest::newRow("utf-8") << "a?kw=%E7%94%B5%E7%AB%9E"
                               << "kw"
                               << "电竞" << true;
        // An empty value after '=' counts as found, so it must come back as a non-null empty
        // string.
        QTest::newRow("empty value") << "a?aid=&b=1"
                                     << "aid"
                                     << "" << true;
        QTest::newRow("missing") << "a?b=1"
                                 << "aid"
                                 << "" << false;
    }
    void paramValues()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(bool, found);
        const QString value = JVCommon::getParamValueFromUrl(url, name);
        QCOMPARE(!value.isNull(), found);
        QCOMPARE(value, expected);
    }

    void imageViewWithFrame()
    {
        // The caller owns the returned view, so unique_ptr deletes it at the end of the test.
        std::unique_ptr<ImageView> view(JVCommon::getImageViewWithFrame(QRectF(1, 2, 30, 40), Qt::green));
        QCOMPARE(view->geometry(), QRect(1, 2, 30, 40));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestImageColorHelpers)
#include "tst_image_color_helpers.moc"
