/*
 * Draws one comment row: avatar, nickname, source and time, like picture and count, the full body
 * text, and its replies ("ext4") in a nested, non-scrolling table of CommentReplyCell rows framed
 * by a border. cellHeightWithData predicts a row's height using the same widths the cell lays out,
 * and layOutAhead runs WrappedText over those texts on a worker thread before a large batch is
 * shown. The cell itself is the nested table's data source and delegate. It passes its tap handler
 * down to each reply, so taps on the comment and taps on a reply reach the same callback.
 */
#include "CommentCell.h"

#include "Articles/NewsCell.h"
#include "Common/QXCommon.h"
#include "Common/TapGestureRecognizer.h"
#include "Common/UILabel+StringFrame.h"
#include "Foundation/Json.h"
#include "Foundation/Workers.h"
#include "UI/Animation.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/TableView.h"
#include "UI/Window.h"
#include "UI/WrappedText.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QFrame>
#include <QIcon>
#include <QJsonValue>
#include <QThreadPool>

#include <cmath>
#include <limits>

namespace {

const QColor kBackground(246, 246, 246);
const QColor kFloorBorder(214, 214, 187);
const QColor kFloorBackground(248, 248, 241);
constexpr int kContentFontSize = 17;

// The floors of a comment: "ext4" when it is a list (anything else: none).
QVariantList floorsOf(const QVariantMap &comment)
{
    // Only a real list counts; a string, a map or a missing key all give no replies.
    const QVariant floors = comment.value(QStringLiteral("ext4"));
    return floors.typeId() == QMetaType::QVariantList ? floors.toList() : QVariantList();
}

qreal floorsHeight(const QVariantList &floors)
{
    qreal height = 0;
    for (const QVariant &floor : floors)
        height += CommentReplyCell::cellHeightWithData(floor.toMap());
    return height;
}

QPixmap icon(const QString &name)
{
    // Each icon is drawn from its resource SVG at 40×40 pixels, and the image view scales it into
    // its 20×20 frame.
    return QIcon(QStringLiteral(":/comments/%1.svg").arg(name)).pixmap(QSize(40, 40));
}

int screenWidth()
{
    return Window::screenSize().width();
}

} // namespace

CommentCell::CommentCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setBackgroundColor(kBackground);
    setSelectionStyle(SelectionStyle::None);
    QWidget *content = contentView();
    const int width = screenWidth();

    m_avatarImageView = new ImageView(content);
    m_avatarImageView->setGeometry(11, 14, 26, 26);
    m_avatarImageView->setCornerRadius(13);
    m_avatarImageView->setBackgroundColor(QColor(220, 220, 220));
    m_avatarImageView->setContentMode(ImageView::ScaleAspectFill);

    // With the avatar at x 11 and 26 wide, the text starts at x 42.
    const int textLeft = m_avatarImageView->x() + m_avatarImageView->width() + 5;
    m_nickLabel = new Label(content);
    m_nickLabel->setGeometry(textLeft, m_avatarImageView->y() - 5, 215, 21);
    m_nickLabel->setFontSize(14);
    m_nickLabel->setTextColor(QColor(40, 32, 73));

    m_timeLabel = new Label(content);
    m_timeLabel->setGeometry(textLeft, m_nickLabel->y() + m_nickLabel->height(), 215, 20);
    m_timeLabel->setFontSize(11);
    m_timeLabel->setTextColor(QColor(80, 80, 80));

    m_likeImageView = new ImageView(content);
    m_likeImageView->setGeometry(width - 27, m_nickLabel->y() + 4, 20, 20);
    m_likeImageView->setContentMode(ImageView::ScaleAspectFit);

    m_likeNumberLabel = new Label(content);
    // This puts the count at width − 64, so its right edge sits 2 px to the left of the like
    // picture at width − 27.
    m_likeNumberLabel->setGeometry(width - 5 - 20 - 35 - 4, m_nickLabel->y() + 4, 35, m_nickLabel->height());
    m_likeNumberLabel->setFontSize(12);
    m_likeNumberLabel->setTextColor(QColor(153, 153, 153));
    m_likeNumberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_contentLabel = new Label(content);
    // It starts at y 55 (avatar top 14 + 26 + a 15 px gap) and is width − 22 wide, the same width
    // cellHeightWithData uses for the body.
    m_contentLabel->setGeometry(m_avatarImageView->x(),
                                m_avatarImageView->y() + m_avatarImageView->height() + 15,
                                width - 2 * m_avatarImageView->x(), 40);
    m_contentLabel->setFontSize(kContentFontSize);
    m_contentLabel->setTextColor(QColor(38, 38, 38));
    m_contentLabel->setNumberOfLines(0);

    // The recogniser covers the whole cell, so a tap anywhere on it reports the comment's id.
    new TapGestureRecognizer(this, [this](TapGestureRecognizer *) { tapped(); });
}

void CommentCell::layOutAhead(const QVariantList &comments, const QObject *context,
                              std::function<void()> done)
{
    // The texts and widths of cellHeightWithData and of CommentReplyCell::cellHeightWithData.
    const qreal width = screenWidth();
    // Each text is paired with the width it will be wrapped at: width − 22 for a body and width −
    // 42 for a reply.
    QList<std::pair<QString, qreal>> texts;
    qsizetype characters = 0;
    const auto add = [&texts, &characters](const QString &text, qreal at) {
        texts.append({text, at});
        characters += text.size();
    };
    for (const QVariant &value : comments) {
        const QVariantMap comment = value.toMap();
        add(NewsCell::text(comment, QStringLiteral("body")), width - 22);
        for (const QVariant &floor : floorsOf(comment))
            add(NewsCell::text(floor.toMap(), QStringLiteral("body")), width - 42);
    }
    // A small batch is not worth a thread, so done runs straight away on the calling thread.
    if (characters <= kLayOutAheadCharacters) {
        done();
        return;
    }
    // The font travels as its description: the worker's font shares no data with the main thread's
    // fonts, whose font engines the main thread caches as it uses them.
    const QString fontDescription = CommentReplyCell::textFont().toString();
    const QPointer<const QObject> guard = context;
    // The worker only wraps the texts. done is posted back to the main thread and is skipped if
    // the context object has been destroyed meanwhile.
    Workers::pool()->start([texts, fontDescription, guard, done]() mutable {
        QFont font;
        font.fromString(fontDescription);
        for (const auto &[text, at] : texts)
            WrappedText::wrap(text, font, at);
        QMetaObject::invokeMethod(qApp, [guard, done = std::move(done)] {
            if (guard)
                done();
        });
    });
}

qreal CommentCell::cellHeightWithData(const QVariantMap &data)
{
    // Body height plus 56 plus 5. A 40 px body with no replies gives 40 + 61 + 5 = 106; with
    // replies totalling 120 px it gives 40 + 61 + 128 + 5 = 234.
    qreal height =
        CommentReplyCell::textHeight(NewsCell::text(data, QStringLiteral("body")), screenWidth() - 22) + 56 +
        5;
    const QVariantList floors = floorsOf(data);
    if (!floors.isEmpty())
        height += floorsHeight(floors) + 8;
    return height + 5;
}

void CommentCell::bindData(const QVariantMap &data)
{
    m_data = data;
    m_hot = data.value(QStringLiteral("hot"));
    // Only a "hot" value that converts to 1 picks the hot picture; a missing or other value picks
    // the plain one.
    m_likeImageName = m_hot.isValid() && m_hot.toInt() == 1 ? QStringLiteral("icon_comment_hot_like")
                                                            : QStringLiteral("icon_comment_like");
    m_likeImageView->setImage(icon(m_likeImageName));
    m_tapHandler = data.value(QStringLiteral("tapHandler")).value<CommentTapHandler>();
    m_replayArray = floorsOf(data);

    m_avatarImageView->setImageWithURL(NewsCell::text(data, QStringLiteral("litpic")));
    m_nickLabel->setText(NewsCell::text(data, QStringLiteral("author")));
    const QString ext1 = NewsCell::text(data, QStringLiteral("ext1"));
    const qint64 createtime =
        Json::integer(QJsonValue::fromVariant(data.value(QStringLiteral("createtime"))));
    // The source (ext1) and three spaces come first only when ext1 is present, followed by the
    // formatted "createtime".
    m_timeLabel->setText((ext1.isEmpty() ? QString() : ext1 + QStringLiteral("   ")) +
                         QXCommon::dateStringWithTimeIntervalSince1970(double(createtime)));
    m_likeNumberLabel->setText(NewsCell::text(data, QStringLiteral("ext2")));
    m_contentLabel->setText(NewsCell::text(data, QStringLiteral("body")));
    // As tall as its measured row allows: the whole text, however long.
    const qreal contentHeight =
        Text::boundingRectWithSize(m_contentLabel,
                                   QSizeF(m_contentLabel->width(), std::numeric_limits<int>::max()))
            .height();
    // The label is resized to the measured text height, rounded up, so no line is cut off.
    m_contentLabel->resize(m_contentLabel->width(), int(std::ceil(contentHeight)));

    // When a reused cell is rebound to a comment with no replies, its nested table is detached
    // first, so the deleted table no longer calls back into this cell, and then the border is
    // removed too.
    if (m_replayArray.isEmpty()) {
        if (m_tableView) {
            m_tableView->setDataSource(nullptr);
            m_tableView->setDelegate(nullptr);
            m_tableView->deleteLater();
            m_tableView = nullptr;
            delete m_tableBorder;
            m_tableBorder = nullptr;
        }
        return;
    }
    // The nested table and its border are built only the first time replies appear; later binds
    // only reload it.
    if (!m_tableView) {
        const QRect frame(m_contentLabel->x(), m_contentLabel->y() + m_contentLabel->height() + 5,
                          screenWidth() - 2 * m_contentLabel->x(),
                          int(std::ceil(floorsHeight(m_replayArray))));
        m_tableView = new TableView(TableView::Style::Plain, contentView());
        m_tableView->setGeometry(frame);
        m_tableView->setDataSource(this);
        m_tableView->setDelegate(this);
        m_tableView->setSeparatorInset({});
        m_tableView->setBackgroundColor(kFloorBackground);
        m_tableView->setSeparatorColor(kFloorBorder);
        m_tableView->setScrollEnabled(false);
        m_tableView->setAllowsSelection(false);
        m_tableView->setTableFooterView(new QWidget);
        m_tableView->show();
        m_tableBorder = new QFrame(contentView());
        m_tableBorder->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_tableBorder->setLineWidth(1);
        QPalette palette = m_tableBorder->palette();
        palette.setColor(QPalette::WindowText, kFloorBorder);
        m_tableBorder->setPalette(palette);
        m_tableBorder->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_tableBorder->setGeometry(frame);
        m_tableBorder->show();
    }
    m_tableView->reloadData();
}

int CommentCell::numberOfRowsInSection(TableView *, int)
{
    return int(m_replayArray.size());
}

qreal CommentCell::heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    return CommentReplyCell::cellHeightWithData(m_replayArray.value(indexPath.row).toMap());
}

TableViewCell *CommentCell::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    auto *cell =
        qobject_cast<CommentReplyCell *>(tableView->dequeueReusableCell(CommentReplyCell::kReuseIdentifier));
    if (!cell)
        cell = new CommentReplyCell;
    QVariantMap floor = m_replayArray.value(indexPath.row).toMap();
    // Each reply carries the comment's tap handler, so tapping a reply reports through the same
    // callback.
    floor.insert(QStringLiteral("tapHandler"), QVariant::fromValue(m_tapHandler));
    cell->bindData(floor, indexPath.row);
    return cell;
}

void CommentCell::tapped()
{
    if (m_tapHandler)
        m_tapHandler(m_data.value(QStringLiteral("id")), 0);
}

void CommentCell::showLikeAnimationWithNumberIncreas(bool increase)
{
    // The picture swells to twice its size around its centre (0.3 s) and back (0.2 s, easing out).
    const QRect rest(screenWidth() - 27, m_nickLabel->y() + 4, 20, 20);
    QPointer<ImageView> like = m_likeImageView;
    Animation::animate(
        kLikeAnimationMs, 0, Animation::Linear,
        [like, rest](qreal progress) {
            if (!like)
                return;
            // The scale grows linearly from 1 to 2 over the first 60% of the run, then eases back
            // to 1. At progress 0.3 it is 1.5, which gives a 30×30 box kept centred on the resting
            // frame.
            const qreal scale =
                progress < 0.6
                    ? 1 + progress / 0.6
                    : 2 - QEasingCurve(QEasingCurve::OutQuad).valueForProgress((progress - 0.6) / 0.4);
            const QSizeF size = QSizeF(rest.size()) * scale;
            like->setGeometry(
                QRectF(QPointF(rest.center()) + QPointF(0.5, 0.5) - QPointF(size.width(), size.height()) / 2,
                       size)
                    .toRect());
        },
        [like, rest](bool) {
            // Rounding during the run could leave the picture off by a pixel, so at the end it is
            // put back exactly at its resting frame.
            if (like)
                like->setGeometry(rest);
        },
        m_likeImageView);
    if (increase) {
        // The count is read back from the label and the new value is written into m_data as well,
        // so the cell's copy of the comment matches what is shown.
        const qint64 likes = Json::integer(QJsonValue(m_likeNumberLabel->text()));
        m_likeNumberLabel->setText(QString::number(likes + 1));
        m_data.insert(QStringLiteral("ext2"), likes + 1);
    }
    auto *plusOne = new Label(QStringLiteral("+1"), this);
    plusOne->setFontSize(12);
    plusOne->setTextColor(Qt::red);
    // "+1" belongs to the cell rather than contentView, so the like picture's frame is shifted by
    // contentView's position to land in the same place.
    plusOne->setGeometry(rest.translated(contentView()->pos()));
    plusOne->show();
    // The label drifts up 10 px while fading to 30% opacity, and is deleted once the animation
    // ends.
    Animation::animate(
        kLikeAnimationMs, 0, Animation::EaseInOut,
        {Animation::pos(plusOne, plusOne->pos() - QPoint(0, 10)), Animation::opacity(plusOne, 0.3)},
        [plusOne](bool) { plusOne->deleteLater(); }, plusOne);
}
