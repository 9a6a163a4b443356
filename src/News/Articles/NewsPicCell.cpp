/*
 * Builds and fills the three-picture news row. The constructor puts the title, the view count and
 * kPictureCount image views on the content view, then awakeFromNib sizes them by the screen's
 * width class. bindData sets the texts and the read colour, lays the row out, and only then loads
 * the pictures named in the item's "showitem" entries. prepareForReuse clears every picture, so a
 * reused row starts blank until its next bindData.
 */
#include "NewsPicCell.h"

#include "NewsCell.h"

#include "UI/ImageView.h"
#include "UI/Label.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

NewsPicCell::NewsPicCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    m_newsTitleLabel = new Label(contentView());
    m_clickLabel = new Label(contentView());
    m_clickLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < kPictureCount; ++i) {
        auto *picture = new ImageView(contentView());
        picture->setContentMode(ImageView::ScaleAspectFill);
        picture->setBackgroundColor(QColor(240, 240, 240));
        picture->setFadeInDuration(200);
        m_cellImages.append(picture);
    }
    // Run from the constructor so the picture height, top inset and fonts are set before the first
    // layout or bind.
    awakeFromNib();
}

void NewsPicCell::awakeFromNib()
{
    const NewsCell::WidthClass w = NewsCell::currentWidthClass();
    // byWidth picks one value per width class, e.g. pictures 73, 87 or 97 high.
    m_imageHeight = NewsCell::byWidth<qreal>(w, 73, 87, 97);
    m_top = NewsCell::byWidth<qreal>(w, 8, 10, 12);
    m_newsTitleLabel->setFontSize(NewsCell::byWidth(w, 16, 16, 18));
    m_clickLabel->setFontSize(NewsCell::byWidth(w, 11, 11, 12));
    m_newsTitleLabel->setTextColor(NewsCell::kUnreadTitleColor);
    m_clickLabel->setTextColor(QColor(143, 143, 143));
}

void NewsPicCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // Without this a reused row would show the previous item's pictures until the new ones arrive.
    for (ImageView *picture : std::as_const(m_cellImages))
        picture->setImage(QPixmap());
}

void NewsPicCell::bindData(const QVariantMap &data)
{
    m_newsTitleLabel->setText(NewsCell::text(data, "title"));
    m_clickLabel->setText(QStringLiteral("%1人浏览").arg(NewsCell::text(data, "click")));
    setRead(NewsCell::isRead(data));
    // Laid out first: the pictures are decoded at the size they are shown.
    layoutSubviews();
    const QJsonValue showItem = QJsonValue::fromVariant(data.value("showitem"));
    const QJsonArray entries = showItem.isArray() ? showItem.toArray() : QJsonArray();
    for (int i = 0; i < m_cellImages.size(); ++i) {
        // With fewer than two entries no picture is shown; extra entries are ignored.
        if (entries.size() >= 2 && i < entries.size())
            m_cellImages.at(i)->setImageWithURL(
                NewsCell::text(entries.at(i).toObject().toVariantMap(), "pic"));
        else
            m_cellImages.at(i)->setImage(QPixmap());
    }
}

void NewsPicCell::setRead(bool read)
{
    m_newsTitleLabel->setTextColor(read ? NewsCell::kReadTitleColor : NewsCell::kUnreadTitleColor);
}

void NewsPicCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const qreal w = contentView()->width();
    const qreal margin = 10;
    const qreal titleHeight = NewsCell::lineBoxHeight(m_newsTitleLabel->font());
    // The count shares the title's line at its right end.
    const qreal countWidth = std::min(w / 3, qreal(m_clickLabel->sizeHint().width()) + 2);
    m_clickLabel->setGeometry(QRectF(w - margin - countWidth, m_top, countWidth, titleHeight).toRect());
    m_newsTitleLabel->setGeometry(
        QRectF(margin, m_top, std::max<qreal>(0, w - 2 * margin - countWidth - 6), titleHeight).toRect());
    // With width 355: (355 − 20 − 2·5) / 3 ≈ 108.3 per picture, placed at x 10, 123.3 and 236.7;
    // clamped to 0 on very narrow rows.
    const qreal pictureWidth =
        std::max<qreal>(0, (w - 2 * margin - (kPictureCount - 1) * kPictureGap) / kPictureCount);
    const qreal y = m_top + titleHeight + 6;
    for (int i = 0; i < m_cellImages.size(); ++i)
        m_cellImages.at(i)->setGeometry(
            QRectF(margin + i * (pictureWidth + kPictureGap), y, pictureWidth, m_imageHeight).toRect());
}
