// The comment row and its floors: heights, what they show, taps and the like animation.
#include "Articles/CommentCell.h"
#include "Articles/CommentReplyCell.h"
#include "Foundation/Scheduler.h"
#include "PointerDrag.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/Window.h"
#include "UI/WrappedText.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <cmath>

namespace {

QVariantMap floor(qint64 id, const QString &author, const QString &body)
{
    return {{"id", id}, {"author", author}, {"body", body}};
}

QVariantMap comment(const QVariantList &floors = {})
{
    QVariantMap data{{"id", 7001},
                     {"author", "星耀必胜"},
                     {"body", "中单这波三杀太帅了，绕后时机完美！一个比较长的评论，要折成好几行才能放得下。"},
                     {"createtime", QString::number(Scheduler::now().toSecsSinceEpoch() - 600)},
                     {"ext1", "广东网友"},
                     {"ext2", "86"}};
    if (!floors.isEmpty())
        data.insert("ext4", floors);
    return data;
}

QList<Label *> risingLabels(QWidget *cell)
{
    QList<Label *> labels;
    for (Label *label : cell->findChildren<Label *>(Qt::FindDirectChildrenOnly))
        if (label->text() == "+1")
            labels << label;
    return labels;
}

} // namespace

class TestCommentCells : public QObject
{
    Q_OBJECT
private slots:
    // A comment's height: its text + 66, plus its floors and 8 after the last; floors number from 1.
    void heightsAndFloors_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::newRow("320") << 320;
        QTest::newRow("375") << 375;
        QTest::newRow("414") << 414;
    }
    void heightsAndFloors()
    {
        QFETCH(int, screenWidth);
        Window window(QSize(screenWidth, 667));
        window.makeKeyAndVisible();
        const QVariantList floors{floor(1, "苍穹老粉", "回复楼主:确实，这个时机把握得太准了。"),
                                  floor(2, "峡谷萌新", "短评")};
        const qreal plain = CommentCell::cellHeightWithData(comment());
        const qreal floor1 = CommentReplyCell::cellHeightWithData(floors.at(0).toMap());
        const qreal floor2 = CommentReplyCell::cellHeightWithData(floors.at(1).toMap());
        QVERIFY(plain > 66 + 20); // at least one line of text
        QVERIFY(floor2 > 50);
        QCOMPARE(CommentCell::cellHeightWithData(comment(floors)), plain + floor1 + floor2 + 8);
        CommentCell cell;
        cell.bindData(comment(floors));
        QVERIFY(cell.tableView());
        QCOMPARE(cell.tableView()->numberOfRowsInSection(0), 2);
        QCOMPARE(cell.tableView()->height(), int(std::ceil(floor1 + floor2)));
        for (int row = 0; row < 2; ++row) {
            auto *floorCell =
                qobject_cast<CommentReplyCell *>(cell.tableView()->cellForRowAtIndexPath({0, row}));
            QVERIFY(floorCell);
            QCOMPARE(floorCell->storeyLabel()->text(), QString::number(row + 1));
            QCOMPARE(floorCell->nickLabel()->text(), floors.at(row).toMap().value("author").toString());
            // The floor's text starts 11 + 16 + 9 below the top, whole within the floor's row.
            QCOMPARE(floorCell->contentLabel()->y(), 36);
            QVERIFY(floorCell->contentLabel()->geometry().bottom() < floorCell->height());
        }
        // Bound again without floors, the floor table goes.
        cell.bindData(comment());
        QVERIFY(!cell.tableView());
    }

    // What the row shows, and which like picture.
    void rowTexts_data()
    {
        QTest::addColumn<QVariant>("hot");
        QTest::addColumn<QString>("ext1");
        QTest::addColumn<QVariant>("ext2");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("likes");
        QTest::addColumn<QString>("picture");
        QTest::newRow("hot") << QVariant(1) << "广东网友" << QVariant("86") << "广东网友   10分钟前"
                             << "86"
                             << "icon_comment_hot_like";
        QTest::newRow("newest, no place") << QVariant() << "" << QVariant(5) << "10分钟前"
                                          << "5"
                                          << "icon_comment_like";
        QTest::newRow("hot as text") << QVariant("1") << "x" << QVariant() << "x   10分钟前"
                                     << ""
                                     << "icon_comment_hot_like";
    }
    void rowTexts()
    {
        QFETCH(QVariant, hot);
        QFETCH(QString, ext1);
        QFETCH(QVariant, ext2);
        QFETCH(QString, time);
        QFETCH(QString, likes);
        QFETCH(QString, picture);
        VirtualClock clock;
        QVariantMap data = comment();
        data.insert("ext1", ext1);
        data.insert("ext2", ext2);
        if (hot.isValid())
            data.insert("hot", hot);
        CommentCell cell;
        cell.bindData(data);
        QCOMPARE(cell.timeLabel()->text(), time);
        QCOMPARE(cell.likeNumberLabel()->text(), likes);
        QCOMPARE(cell.likeImageName(), picture);
        QCOMPARE(cell.nickLabel()->text(), QStringLiteral("星耀必胜"));
        QCOMPARE(cell.contentLabel()->textFormat(), Qt::PlainText);
    }

    // Wrong types from the service show empty texts and no floors, never a crash.
    // A comment of 200,000 characters is laid out once for its height, its row and its painting, and
    // painting a part of it draws the lines there.
    void longCommentIsLaidOutOnce()
    {
        Window window(QSize(375, 667));
        window.makeKeyAndVisible();
        QString body;
        for (int i = 0; body.size() < 200000; ++i)
            body += QStringLiteral("第%1条很长的评论内容，").arg(i);
        QVariantMap data = comment();
        data.insert("body", body);
        const qreal height = CommentCell::cellHeightWithData(data);
        CommentCell cell;
        cell.resize(375, int(std::ceil(height)));
        cell.bindData(data);
        Label *label = cell.contentLabel();
        const auto layout = WrappedText::wrap(body, label->font(), label->contentsRect().width());
        QVERIFY(layout->lines().size() > 1000);
        QCOMPARE(label->height(),
                 int(std::ceil(layout->lines().size() * QFontMetricsF(label->font()).lineSpacing())));
        QCOMPARE(int(std::ceil(height - 66)), label->height());

        // A part far down: its lines are drawn there, and nothing is laid out anew.
        const QImage part = label->grab(QRect(0, label->height() / 2, label->width(), 60)).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                colours.insert(part.pixel(x, y));
        QVERIFY(colours.size() > 2);
        QCOMPARE(label->displayedLines().size(), layout->lines().size());
        QCOMPARE(WrappedText::wrap(body, label->font(), label->contentsRect().width()), layout);
    }

    void badCommentData()
    {
        CommentCell cell;
        cell.bindData({{"id", QVariantMap{}},
                       {"author", QVariantList{1}},
                       {"ext4", "not a list"},
                       {"createtime", "soon"},
                       {"ext2", QVariant()}});
        QVERIFY(!cell.tableView());
        QCOMPARE(cell.likeNumberLabel()->text(), QString());
        QVERIFY(CommentCell::cellHeightWithData({{"ext4", QVariantList{QVariant(), 3}}}) > 66);
    }

    // A tap on the comment reports its id with floor 0; a tap on floor 2 the floor's id with 2.
    void tapsReportIdAndFloor()
    {
        QList<QPair<qint64, int>> taps;
        const CommentTapHandler handler = [&taps](const QVariant &id, int storey) {
            taps.append({id.toLongLong(), storey});
        };
        QVariantMap data = comment({floor(11, "甲", "一楼"), floor(12, "乙", "二楼")});
        data.insert("tapHandler", QVariant::fromValue(handler));
        CommentCell cell;
        cell.resize(375, int(CommentCell::cellHeightWithData(data)));
        cell.bindData(data);
        cell.show();
        QTest::mouseClick(&cell, Qt::LeftButton, {}, QPoint(100, 20));
        auto *second = cell.tableView()->cellForRowAtIndexPath({0, 1});
        QVERIFY(second);
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(20, 20));
        // A press that ends elsewhere is no tap.
        QTest::mousePress(&cell, Qt::LeftButton, {}, QPoint(100, 20));
        QTest::mouseRelease(&cell, Qt::LeftButton, {}, QPoint(-1000, -1000));
        QCOMPARE(taps, (QList<QPair<qint64, int>>{{7001, 0}, {12, 2}}));
    }

    // A drag or a quick flick to the right across a comment runs no tap (no 点赞/回复 sheet); a click
    // still does.
    void dragAcrossACommentIsNoTap()
    {
        QList<qint64> taps;
        const CommentTapHandler handler = [&taps](const QVariant &id, int) { taps << id.toLongLong(); };
        QVariantMap data = comment({});
        data.insert("tapHandler", QVariant::fromValue(handler));
        QWidget top;
        top.resize(375, 400);
        auto *cell = new CommentCell(QString(), &top);
        cell->setGeometry(0, 50, 375, int(CommentCell::cellHeightWithData(data)));
        cell->bindData(data);
        top.show();
        const QPoint start(100, 70);
        PointerDrag pointer(&top);
        pointer.drag(start, start + QPoint(120, 4), 12);
        pointer.drag(start, start + QPoint(90, 0), 2);
        QCOMPARE(taps, QList<qint64>());
        pointer.click(start);
        QCOMPARE(taps, QList<qint64>{7001});
    }

    // The like animation: the picture swells and settles, "+1" rises and goes; the count goes up only
    // when asked to.
    void likeAnimation_data()
    {
        QTest::addColumn<bool>("increase");
        QTest::newRow("counted") << true;
        QTest::newRow("animation only") << false;
    }
    void likeAnimation()
    {
        QFETCH(bool, increase);
        VirtualClock clock;
        CommentCell cell;
        cell.bindData(comment());
        const QRect rest = cell.likeImageView()->geometry();
        cell.showLikeAnimationWithNumberIncreas(increase);
        QCOMPARE(cell.likeNumberLabel()->text(), QString(increase ? "87" : "86"));
        QCOMPARE(risingLabels(&cell).size(), 1);
        const QPoint start = risingLabels(&cell).first()->pos();
        clock.advance(300);
        QVERIFY(cell.likeImageView()->width() > 35); // near twice its size at 0.6 of the time
        QVERIFY(risingLabels(&cell).first()->pos().y() < start.y());
        clock.advance(CommentCell::kLikeAnimationMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(cell.likeImageView()->geometry(), rest);
        QVERIFY(risingLabels(&cell).isEmpty());
    }
};

QTEST_MAIN(TestCommentCells)
#include "tst_comment_cells.moc"
