/*
 * Fills a news-row cell with one series episode: the picture, title and text come from the map,
 * and the tag, video-mark and reply-count parts are emptied.
 */
#include "SeriesVideoCell.h"

#include "Common/LineSpacedLabel.h"

#include "UI/ImageView.h"
#include "UI/Label.h"

SeriesVideoCell::SeriesVideoCell(QWidget *parent) : NewsCell(QStringLiteral("SeriesVideoCell"), parent) {}

void SeriesVideoCell::bindData(const QVariantMap &data)
{
    m_data = data;
    m_newsImageView->setImageWithURL(text(data, QStringLiteral("litpic")));
    m_newsTitleLabel->setText(text(data, QStringLiteral("title")));
    m_contentLabel->setText(text(data, QStringLiteral("text")));
    // An episode has no tag, no video mark and no view count.
    m_newsTagLabel->setText(QString());
    // Widths and spacing are zeroed so that layoutSubviews(), called last, lays the row out with
    // no room for a tag or video mark.
    m_newsTagLabelWidth = 0;
    m_videoImageWidth = 0;
    m_videoImageLeadingToTagLabel = 0;
    m_newsReplyNumLabel->setText(QString());
    layoutSubviews();
}
