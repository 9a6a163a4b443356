/*
 * Builds and fills one article row of a column page. The constructor makes the picture view and
 * six labels once, the labels through makeLabel. bindData sets the picture, title, date parts and
 * counts from one entry, and prepareForReuse cancels and clears the picture. layoutSubviews puts a
 * 60 pt date column at the left, a 4:3 picture next to it, and the title above the two counts.
 */
#include "ColumnArticleCell.h"

#include "Foundation/Json.h"
#include "UI/Font.h"

#include <QDateTime>
#include <QJsonValue>

#include <algorithm>

namespace {
// The common label setup, a font size and a text colour; the caller sets alignment and line count.
Label *makeLabel(QWidget *parent, int size, const QColor &color)
{
    auto *label = new Label(parent);
    label->setFontSize(size);
    label->setTextColor(color);
    return label;
}
} // namespace

ColumnArticleCell::ColumnArticleCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    m_articleImageView = new ImageView(contentView());
    m_articleImageView->setContentMode(ImageView::ScaleAspectFill);
    m_articleTitleLabel = makeLabel(contentView(), 15, QColor(18, 18, 18));
    m_articleTitleLabel->setNumberOfLines(2);
    m_articleTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_dayLabel = makeLabel(contentView(), 22, QColor(40, 32, 73));
    m_dayLabel->setAlignment(Qt::AlignCenter);
    m_monthAndYearLabel = makeLabel(contentView(), 11, QColor(128, 128, 128));
    m_monthAndYearLabel->setAlignment(Qt::AlignCenter);
    m_timeLabel = makeLabel(contentView(), 11, QColor(153, 153, 153));
    m_timeLabel->setAlignment(Qt::AlignCenter);
    m_articleViewCountLabel = makeLabel(contentView(), 12, QColor(153, 153, 153));
    m_articleCommentCountLabel = makeLabel(contentView(), 12, QColor(153, 153, 153));
}

void ColumnArticleCell::bindData(const QVariantMap &data)
{
    m_articleImageView->setImageWithURL(Json::string(data, QStringLiteral("litpic")));
    // 14.5 px rounded up: pixel sizes are whole numbers.
    m_articleTitleLabel->setFont(Font::system(15));
    // Two leading spaces indent only the title's first line.
    m_articleTitleLabel->setText(QStringLiteral("  ") + Json::string(data, QStringLiteral("title")));
    bool ok = false;
    const qint64 seconds = Json::string(data, QStringLiteral("senddate")).trimmed().toLongLong(&ok);
    // An unparsable "senddate" clears all three date labels, so a reused row never keeps the
    // previous entry's date.
    if (ok) {
        // Day, month-year and time are all formatted from this one local QDateTime.
        const QDateTime date = QDateTime::fromSecsSinceEpoch(seconds);
        m_dayLabel->setText(date.toString(QStringLiteral("dd")));
        m_monthAndYearLabel->setText(date.toString(QStringLiteral("MM-yyyy")));
        // A 24-hour clock: a 12-hour time without AM or PM would read 14:05 as 02:05.
        m_timeLabel->setText(date.toString(QStringLiteral("HH:mm:ss")));
    } else {
        m_dayLabel->clear();
        m_monthAndYearLabel->clear();
        m_timeLabel->clear();
    }
    // The counts show the raw texts of "posts" and "click", without a caption or number
    // formatting.
    m_articleCommentCountLabel->setText(Json::string(data, QStringLiteral("posts")));
    m_articleViewCountLabel->setText(Json::string(data, QStringLiteral("click")));
}

void ColumnArticleCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_articleImageView->cancelCurrentImageLoad();
    // Only the picture is reset here: the next bindData sets or clears every label.
    m_articleImageView->setImage(QPixmap());
}

void ColumnArticleCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int width = contentView()->width();
    const int height = contentView()->height();
    // The date column at the left, the picture, then the title over the counts.
    m_dayLabel->setGeometry(5, 10, 60, 26);
    m_monthAndYearLabel->setGeometry(5, 36, 60, 14);
    m_timeLabel->setGeometry(5, 52, 60, 14);
    // The picture takes the row height less 10 pt above and below, and is 4:3 wide: a 90 pt row
    // gives 70 pt high and 280 / 3 = 93 pt wide, so the text starts at 70 + 93 + 5 = 168.
    const int pictureHeight = qMax(0, height - 20);
    const int pictureWidth = pictureHeight * 4 / 3;
    m_articleImageView->setGeometry(70, 10, pictureWidth, pictureHeight);
    const int textLeft = 70 + pictureWidth + 5;
    // The title's two lines from the top, above the counts.
    const int countsTop = height - 26;
    // The title asks for the height of two lines, capped so that, starting at its 10 pt top, it
    // ends 2 pt above the counts: on a 90 pt row countsTop is 64, so the cap is 64 - 2 - 10 = 52.
    const int titleHeight =
        std::clamp(m_articleTitleLabel->heightForLines(2), 0, std::max(0, countsTop - 2 - 10));
    m_articleTitleLabel->setGeometry(textLeft, 10, width - textLeft - 10, titleHeight);
    // The space right of the text edge, less 10 pt, is split in half: the view count on the left,
    // inset 10 pt, and the comment count on the right.
    const int countWidth = (width - textLeft - 10) / 2;
    m_articleViewCountLabel->setGeometry(textLeft + 10, countsTop, countWidth - 10, 16);
    m_articleCommentCountLabel->setGeometry(textLeft + countWidth, countsTop, countWidth, 16);
}
