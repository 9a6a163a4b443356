/*
 * Specialises NewsCell for special pages. The constructor runs awakeFromNib to set a light title
 * font and remove the video-mark space. bindData fills the image, title, read state, summary and a
 * coloured tag, then lays the cell out again.
 */
#include "SpecialCell.h"

#include "Common/UIColor+HexColor.h"

#include "UI/Font.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

const QColor SpecialCell::kDefaultTagColor(255, 127, 2);

SpecialCell::SpecialCell(const QString &reuseIdentifier, QWidget *parent) : NewsCell(reuseIdentifier, parent)
{
    // Runs the setup here because this cell is built in code.
    awakeFromNib();
}

void SpecialCell::awakeFromNib()
{
    NewsCell::awakeFromNib();
    setSelectionStyle(SelectionStyle::None);
    m_newsTitleLabel->setFont(Font::system(byWidth(currentWidthClass(), 16, 16, 18), QFont::Light));
    // Zero width and zero gap reserve no space for a video mark.
    m_videoImageWidth = 0;
    m_videoImageLeadingToTagLabel = 0;
}

QColor SpecialCell::tagColor() const
{
    // Reads the colour from the dynamic property that bindData sets on the tag label.
    return m_newsTagLabel->property(kTagColorProperty).value<QColor>();
}

void SpecialCell::bindData(const QVariantMap &data)
{
    m_data = data;
    m_newsImageView->setImageWithURL(text(data, "litpic"));
    m_newsTitleLabel->setText(text(data, "title"));
    setRead(isRead(data));
    bindSummary(data);
    const QString colour = text(data, "color");
    m_newsTagLabel->setProperty(kTagColorProperty,
                                colour.isEmpty() ? kDefaultTagColor : HexColor::colorWithHexString(colour));
    m_newsTagLabel->update();
    const QString tag = text(data, "typename");
    m_newsTagLabel->setText(tag);
    m_newsTagLabelWidth = tagWidthForText(tag);
    // The 5-point gap before the tag applies only when there is tag text.
    m_toNewsTagLabelSpace = tag.isEmpty() ? 0 : 5;
    layoutSubviews();
}
