/*
 * Builds, fills and lays out the ordinary news row. The constructor makes the picture, the title,
 * the two-line summary, the tag, the view count and a painted video mark in the content view.
 * awakeFromNib then takes measures and fonts for the screen's width class through byWidth.
 * bindData keeps the item, sets the texts and the read colour, and picks the tag or the video mark
 * by giving the other a width of zero. layoutSubviews then places everything from those widths:
 * the title at the top, tag, mark and count along the bottom, and the summary clipped into the
 * room between.
 */
#include "NewsCell.h"

#include "Common/LineSpacedLabel.h"

#include "Foundation/Json.h"
#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/Window.h"
#include "UI/WrappedText.h"

#include <QFontMetricsF>
#include <QJsonValue>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// The tag: text centred in a box with corners of radius 2.
class TagLabel : public Label
{
public:
    // Centred text, so the 8 pt added by tagWidthForText falls evenly around it.
    explicit TagLabel(QWidget *parent) : Label(parent) { setAlignment(Qt::AlignCenter); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // A zero-width tag paints nothing. That is the case for an empty tag text and for a video
        // row.
        if (width() <= 0)
            return;
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            // The box colour comes from the dynamic property set in NewsCell's constructor.
            painter.setBrush(property(NewsCell::kTagColorProperty).value<QColor>());
            painter.drawRoundedRect(rect(), 2, 2);
        }
        Label::paintEvent(event);
    }
};

// The video mark: a play triangle in a ring.
class VideoMark : public QWidget
{
public:
    explicit VideoMark(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (width() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ring takes the shorter side minus 1, so the 1 px pen stays inside the widget. For a
        // 16 × 18 mark, side is 15 and the ring starts at (0.5, 1.5).
        const qreal side = std::min(width(), height()) - 1;
        const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);
        painter.setPen(QPen(QColor(255, 127, 2), 1));
        painter.drawEllipse(ring);
        QPainterPath play;
        // A right-pointing triangle around the ring's centre: the back edge lies 0.15·side to the
        // left, the tip 0.25·side to the right, and the half-height is 0.22·side.
        play.moveTo(ring.center() + QPointF(-side * 0.15, -side * 0.22));
        play.lineTo(ring.center() + QPointF(side * 0.25, 0));
        play.lineTo(ring.center() + QPointF(-side * 0.15, side * 0.22));
        play.closeSubpath();
        painter.fillPath(play, QColor(255, 127, 2));
    }
};
} // namespace

const QColor NewsCell::kUnreadTitleColor(18, 18, 18);
const QColor NewsCell::kReadTitleColor(128, 128, 128);

// Only the exact widths 320 and 375 get their own class; 360 or 414 fall into Wide.
NewsCell::WidthClass NewsCell::widthClass(int screenWidth)
{
    if (screenWidth == 320)
        return WidthClass::W320;
    if (screenWidth == 375)
        return WidthClass::W375;
    return WidthClass::Wide;
}

NewsCell::WidthClass NewsCell::currentWidthClass()
{
    return widthClass(Window::screenSize().width());
}

QString NewsCell::text(const QVariantMap &data, const QString &key)
{
    return Json::string(data, key);
}

NewsCell::NewsCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    QWidget *content = contentView();
    m_newsImageView = new ImageView(content);
    m_newsImageView->setContentMode(ImageView::ScaleAspectFill);
    m_newsImageView->setBackgroundColor(QColor(240, 240, 240));
    m_newsImageView->setFadeInDuration(200);
    m_newsTitleLabel = new Label(content);
    m_contentLabel = new LineSpacedLabel(content);
    // The summary shows at most two lines, and layoutSubviews may clip it further.
    m_contentLabel->setNumberOfLines(2);
    m_contentLabel->setLineSpacing(kSummaryLineSpacing);
    m_newsReplyNumLabel = new Label(content);
    auto *tag = new TagLabel(content);
    // TagLabel::paintEvent reads this property for the box behind the text.
    tag->setProperty(kTagColorProperty, QColor(255, 127, 2));
    tag->setTextColor(Qt::white);
    m_newsTagLabel = tag;
    m_videoImageView = new VideoMark(content);
    // The measures are fixed once, at construction, for the screen width at that moment.
    awakeFromNib();
}

void NewsCell::awakeFromNib()
{
    const WidthClass w = currentWidthClass();
    // On a 375-wide screen: a 93 × 70 picture, a title 10 pt from the top, a 16 pt title font and
    // a 14 pt summary font.
    m_imageWidth = byWidth<qreal>(w, 80, 93, 100);
    m_imageHeight = byWidth<qreal>(w, 60, 70, 75);
    m_topToTitleSpcae = byWidth<qreal>(w, 8, 10, 12);
    m_clickBottomSpcaeToSupperView = byWidth<qreal>(w, 6, 8, 8);
    // The tag and the view count keep the same distance from the bottom edge.
    m_newsTagBottomSpcaeToSupperView = m_clickBottomSpcaeToSupperView;
    m_newsTitleLabel->setFontSize(byWidth(w, 16, 16, 18));
    m_contentFont = Font::system(byWidth(w, 13, 14, 15));
    m_newsReplyNumLabel->setFontSize(byWidth(w, 11, 11, 12));
    m_newsTagLabel->setFontSize(byWidth(w, 10, 10, 11));
    m_contentLabel->setTextColor(QColor(166, 166, 166));
    m_contentLabel->setTextFont(m_contentFont);
    m_newsTitleLabel->setTextColor(kUnreadTitleColor);
    m_newsReplyNumLabel->setTextColor(QColor(143, 143, 143));
}

qreal NewsCell::tagWidthForText(const QString &text) const
{
    // A width of 0 hides the tag in layoutSubviews.
    if (text.isEmpty())
        return 0;
    return widthWithinBox(m_newsTagLabel->font(), text) + 8;
}

qreal NewsCell::widthWithinBox(const QFont &font, const QString &text)
{
    constexpr qreal kBox = 1000;
    // When the text's advance runs past the box, the width is capped at 1000 with no full measure.
    if (WrappedText::advanceUpTo(text, font, kBox) > kBox)
        return kBox;
    // With flags 0 the bounding rectangle is measured without wrapping, on one line.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, kBox, kBox), 0, text).width();
}

void NewsCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // A reused row shows nothing of the row it showed before until it is bound.
    m_newsImageView->setImage(QPixmap());
}

void NewsCell::bindData(const QVariantMap &data)
{
    // Kept so that data() returns the item last bound.
    m_data = data;
    m_newsTitleLabel->setText(text(data, "title"));
    setRead(isRead(data));
    bindSummary(data);
    // A video row gets no tag and a 16 pt mark 5 pt after the tag's place. Any other row gets the
    // "typename" tag and no mark. In layoutSubviews the count then starts at textX + 0 + 5 + 16 +
    // 5 = textX + 26 for a video. For a 38 pt tag it starts at textX + 38 + 0 + 0 + 5 = textX +
    // 43.
    if (text(data, "type") == QLatin1String("video")) {
        m_newsTagLabelWidth = 0;
        m_videoImageWidth = 16;
        m_videoImageLeadingToTagLabel = 5;
    } else {
        m_videoImageWidth = 0;
        m_videoImageLeadingToTagLabel = 0;
        const QString tag = text(data, "typename");
        m_newsTagLabel->setText(tag);
        m_newsTagLabelWidth = tagWidthForText(tag);
        m_toNewsTagLabelSpace = 5;
    }
    // The "click" value as text, followed by the viewer suffix.
    m_newsReplyNumLabel->setText(QStringLiteral("%1人浏览").arg(text(data, "click")));
    // Laid out first: the picture is decoded at the size it is shown.
    layoutSubviews();
    m_newsImageView->setImageWithURL(text(data, "litpic"));
}

void NewsCell::bindSummary(const QVariantMap &data)
{
    // The label is top-aligned, so a one-line summary needs no padding lines to start at the top.
    m_contentLabel->setText(text(data, "description"));
}

bool NewsCell::isRead(const QVariantMap &data)
{
    // The value goes through JSON so that a number or numeric text is read as an integer.
    return Json::integer(QJsonValue::fromVariant(data.value("read"))) != 0;
}

void NewsCell::setRead(bool read)
{
    m_newsTitleLabel->setTextColor(read ? kReadTitleColor : kUnreadTitleColor);
}

QColor NewsCell::getColor(const QString &hex)
{
    static const QString digits = QStringLiteral("0123456789abcdef");
    // Any length but six gives transparent black (alpha 0).
    if (hex.size() != 6)
        return QColor(0, 0, 0, 0);
    int rgb[3] = {0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        // Digits are matched case-insensitively; any character outside 0–9 and a–f gives the clear
        // colour.
        const qsizetype digit = digits.indexOf(hex.at(i).toLower());
        if (digit < 0)
            return QColor(0, 0, 0, 0);
        // Two digits per channel, high digit first. For "FF7F02": red 15·16+15 = 255, green
        // 7·16+15 = 127, blue 2.
        rgb[i / 2] = rgb[i / 2] * 16 + int(digit);
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

void NewsCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const qreal w = contentView()->width();
    const qreal h = contentView()->height();
    const qreal margin = 10;
    m_newsImageView->setGeometry(
        QRectF(margin, (h - m_imageHeight) / 2, m_imageWidth, m_imageHeight).toRect());
    const qreal textX = margin + m_imageWidth + margin;
    // With a width of 375 and a 93 pt picture, textX is 113 and the text column is 252 wide. The
    // width is clamped at 0 for very narrow cells.
    const qreal textWidth = std::max<qreal>(0, w - textX - margin);
    const qreal titleHeight = lineBoxHeight(m_newsTitleLabel->font());
    m_newsTitleLabel->setGeometry(QRectF(textX, m_topToTitleSpcae, textWidth, titleHeight).toRect());

    // The bottom row: the tag, the video mark, then the view count after toNewsTagLabelSpace.
    const qreal tagHeight = lineBoxHeight(m_newsTagLabel->font()) + 2;
    const qreal tagY = h - m_newsTagBottomSpcaeToSupperView - tagHeight;
    m_newsTagLabel->setGeometry(QRectF(textX, tagY, m_newsTagLabelWidth, tagHeight).toRect());
    // A zero width (an empty tag or a video row) hides the tag rather than showing an empty box.
    m_newsTagLabel->setVisible(m_newsTagLabelWidth > 0);
    const qreal videoX = textX + m_newsTagLabelWidth + m_videoImageLeadingToTagLabel;
    m_videoImageView->setGeometry(QRectF(videoX, tagY, m_videoImageWidth, tagHeight).toRect());
    m_videoImageView->setVisible(m_videoImageWidth > 0);
    const qreal countX = videoX + m_videoImageWidth + m_toNewsTagLabelSpace;
    const qreal countHeight = lineBoxHeight(m_newsReplyNumLabel->font());
    // The count runs to the right end of the text column, clamped at 0 when the tag pushes it
    // past.
    m_newsReplyNumLabel->setGeometry(QRectF(countX, h - m_clickBottomSpcaeToSupperView - countHeight,
                                            std::max<qreal>(0, textX + textWidth - countX), countHeight)
                                         .toRect());

    // The summary fills the room between the title and the bottom row, at most two lines.
    const qreal summaryY = m_topToTitleSpcae + titleHeight;
    // The room below the title ends at the top of the tag row; it is clamped at 0 when they
    // overlap.
    const qreal room = std::max<qreal>(0, tagY - summaryY);
    const QSizeF fit = m_contentLabel->sizeThatFits(textWidth);
    // The summary takes its fitted height but never more than the room, so it cannot run into the
    // bottom row.
    m_contentLabel->setGeometry(QRectF(textX, summaryY, textWidth, std::min(fit.height(), room)).toRect());
}

qreal NewsCell::lineBoxHeight(const QFont &font)
{
    // Rounded up to whole points: a pitch of 16 gives 19.2, and so 20.
    return std::ceil(LineSpacedLabel::linePitch(font) * 1.2);
}
