/*
 * Builds, sizes and lays out a table row for one news item: a multi-line long title, an optional
 * picture column on the right, and a row beneath with an optional orange tag and the source text.
 * The static helpers (hasPicture, longTitleFont, titleLineLimit, titleWidth) serve both
 * heightForData, which sizes rows before any cell exists, and bindData/layoutSubviews, so the
 * measured height matches the laid-out title. bindData stores the tag width and picture column
 * width in fields that layoutSubviews reads, and it lays out at once. prepareForReuse clears only
 * the picture, because bindData overwrites every text.
 */
#include "GameHeadlineCell.h"

#include "NewsCell.h"

#include "Common/LineSpacedLabel.h"

#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Window.h"

GameHeadlineCell::GameHeadlineCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    // The grey ground fills the picture column until an image is set; aspect fill crops rather
    // than distorts.
    m_imageV = new ImageView(contentView());
    m_imageV->setContentMode(ImageView::ScaleAspectFill);
    m_imageV->setBackgroundColor(QColor(240, 240, 240));
    m_imageV->setFadeInDuration(200);
    m_longTitleLabel = new LineSpacedLabel(contentView());
    m_longTitleLabel->setLineSpacing(kTitleLineSpacing);
    m_publishTimeLabel = new Label(contentView());
    m_publishTimeLabel->setFontSize(12);
    m_publishTimeLabel->setTextColor(QColor(143, 143, 143));
    m_tagLabel = new Label(contentView());
    m_tagLabel->setFontSize(12);
    m_tagLabel->setTextColor(QColor(237, 92, 41));
    // Until bound, the cell has a picture column of kPictureWidth with a 15-pt gap and an unread
    // title colour, the same values the fields start with.
    awakeFromNib();
}

void GameHeadlineCell::awakeFromNib()
{
    setSelectionStyle(SelectionStyle::None);
    m_contentSpaceToImageView = 15;
    m_imageViewWidth = kPictureWidth;
    m_longTitleLabel->setTextColor(NewsCell::kUnreadTitleColor);
}

bool GameHeadlineCell::hasPicture(const QVariantMap &data)
{
    return !NewsCell::text(data, "litpic").isEmpty();
}

QFont GameHeadlineCell::longTitleFont(const QVariantMap &data)
{
    return Font::system(hasPicture(data) ? 18 : 19, QFont::Light);
}

int GameHeadlineCell::titleLineLimit(const QFont &font)
{
    // A block of n lines takes n pitches plus n−1 spacings, so n fits when n × step ≤ max +
    // spacing. With a pitch of 22, step is 30 and (10000 + 8) / 30 gives 333 lines; a huge font
    // still gets 1.
    const qreal step = LineSpacedLabel::linePitch(font) + kTitleLineSpacing;
    return std::max(1, int((kTitleMaximumHeight + kTitleLineSpacing) / step));
}

qreal GameHeadlineCell::titleWidth(qreal rowWidth, bool picture)
{
    // With a picture, 45 covers both 15-pt margins and the 15-pt gap before the 100-pt column. A
    // 375-wide row gives 230 with a picture and 345 without.
    return picture ? rowWidth - kPictureWidth - 45 : rowWidth - 30;
}

qreal GameHeadlineCell::heightForData(const QVariantMap &data)
{
    return heightForData(data, Window::screenSize().width());
}

qreal GameHeadlineCell::heightForData(const QVariantMap &data, int screenWidth)
{
    const bool picture = hasPicture(data);
    const QFont font = longTitleFont(data);
    const qreal measured =
        LineSpacedLabel::measure(NewsCell::text(data, "longtitle"), font, titleWidth(screenWidth, picture),
                                 kTitleLineSpacing, titleLineLimit(font))
            .height();
    // Title plus top margin 15, gap 10, source row 12 and a bottom 12. A 22-pt title gives 71,
    // which a picture raises to 100 so the 70-pt picture and its margins fit.
    const qreal height = measured + kMargin + kTitleToSource + kSourceHeight + 12;
    return picture ? std::max(height, kMinimumHeightWithPicture) : height;
}

void GameHeadlineCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_imageV->setImage(QPixmap());
}

void GameHeadlineCell::bindData(const QVariantMap &data)
{
    // With a "toutiao" tag, the tag shows it and "timer" is left out; the source gets two leading
    // spaces to stand apart from the tag. Without one, the tag width is 0 and the source and time
    // are joined by two spaces.
    const QString headline = NewsCell::text(data, "toutiao");
    if (!headline.isEmpty()) {
        m_tagLabel->setText(headline);
        // layoutSubviews uses this width both for the tag's frame and as the x offset of the
        // source label.
        m_tagLabelWidth = NewsCell::widthWithinBox(m_tagLabel->font(), headline) + 2;
        m_publishTimeLabel->setText(QStringLiteral("  %1").arg(NewsCell::text(data, "source")));
    } else {
        m_tagLabel->setText(QString());
        m_tagLabelWidth = 0;
        m_publishTimeLabel->setText(
            QStringLiteral("%1  %2").arg(NewsCell::text(data, "source"), NewsCell::text(data, "timer")));
    }
    m_longTitleLabel->setText(NewsCell::text(data, "longtitle"));
    m_longTitleLabel->setTextFont(longTitleFont(data));
    // The same font and limit heightForData measured with, so the label stops after the same
    // number of lines.
    m_longTitleLabel->setNumberOfLines(titleLineLimit(m_longTitleLabel->textFont()));
    const bool picture = hasPicture(data);
    // layoutSubviews takes a non-zero m_imageViewWidth as having a picture; 0 hides the column and
    // widens the title.
    m_contentSpaceToImageView = picture ? 15 : 0;
    m_imageViewWidth = picture ? kPictureWidth : 0;
    if (picture)
        m_imageV->setImageWithURL(NewsCell::text(data, "litpic"));
    else
        m_imageV->setImage(QPixmap());
    setRead(NewsCell::isRead(data));
    // The fields just changed without a resize, so nothing else would trigger a layout.
    layoutSubviews();
}

void GameHeadlineCell::setRead(bool read)
{
    m_longTitleLabel->setTextColor(read ? NewsCell::kReadTitleColor : NewsCell::kUnreadTitleColor);
}

void GameHeadlineCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const qreal w = contentView()->width();
    const bool picture = m_imageViewWidth > 0;
    // Clamped for very narrow rows: a 100-wide row with a picture would give −45.
    const qreal textWidth = std::max<qreal>(0, titleWidth(w, picture));
    const qreal titleHeight = m_longTitleLabel->sizeThatFits(textWidth).height();
    m_longTitleLabel->setGeometry(QRectF(kMargin, kMargin, textWidth, titleHeight).toRect());
    m_imageV->setGeometry(
        QRectF(w - kMargin - m_imageViewWidth, kMargin, m_imageViewWidth, kPictureHeight).toRect());
    m_imageV->setVisible(picture);
    const qreal sourceY = kMargin + titleHeight + kTitleToSource;
    const qreal rowHeight = NewsCell::lineBoxHeight(m_publishTimeLabel->font());
    // Centres the label's line box in the 12-pt source row; a 16-pt line box starts 2 pt above
    // sourceY.
    const qreal rowY = sourceY + (kSourceHeight - rowHeight) / 2;
    m_tagLabel->setGeometry(QRectF(kMargin, rowY, m_tagLabelWidth, rowHeight).toRect());
    m_tagLabel->setVisible(m_tagLabelWidth > 0);
    m_publishTimeLabel->setGeometry(
        QRectF(kMargin + m_tagLabelWidth, rowY, std::max<qreal>(0, textWidth - m_tagLabelWidth), rowHeight)
            .toRect());
}
