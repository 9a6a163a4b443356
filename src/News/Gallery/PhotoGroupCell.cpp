/*
 * Fills and lays out an album row. bindData sets the name and the count, clears the old poster,
 * requests the first asset's thumbnail, and lays out again because the text widths changed.
 * layoutSubviews puts a square poster as tall as the row on the left, then fits the title and the
 * count into the remaining width.
 */
#include "PhotoGroupCell.h"

#include "Services/Services.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

PhotoGroupCell::PhotoGroupCell(QWidget *parent)
    : TableViewCell(Style::Default, QStringLiteral("PhotoGroupCell"), parent)
{
    setAccessoryType(AccessoryType::DisclosureIndicator);
    m_photo = new ImageView(contentView());
    m_photo->setContentMode(ImageView::ScaleAspectFill);
    m_photo->setBackgroundColor(QColor(230, 230, 230));
    m_title = new Label(contentView());
    m_title->setFontSize(16, QFont::Bold);
    m_title->setTextColor(Qt::black);
    m_count = new Label(contentView());
    m_count->setFontSize(16);
    m_count->setTextColor(Qt::gray);
    // Called here so the subviews have frames before the first bind.
    layoutSubviews();
}

void PhotoGroupCell::bindData(const PhotoLibrary::Group &group)
{
    m_title->setText(group.name);
    m_count->setText(QStringLiteral("  ( %1 )").arg(group.assets.size()));
    m_photo->setImage(QPixmap());
    m_poster = group.assets.value(0);
    if (!m_poster.isEmpty()) {
        const QString poster = m_poster;
        // The thumbnail is requested at twice the row height, so a 44 px row asks for 88.
        Services::photoLibrary()->requestThumbnail(poster, 2 * height(), this,
                                                   [this, poster](const QImage &picture) {
                                                       if (poster == m_poster)
                                                           m_photo->setImage(picture);
                                                   });
    }
    layoutSubviews();
}

void PhotoGroupCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // Returns while the subviews have not been created yet.
    if (!m_photo)
        return;
    const int h = contentView()->height();
    m_photo->setGeometry(0, 0, h, h);
    const int left = h + 10;
    const int room = std::max(0, contentView()->width() - left - 10);
    // The count gets its width first and the title takes what is left. With 200 px of room, a
    // count hint of 38 and a title hint of 250, the count keeps 40 and the title is cut to 160.
    const int countWidth = std::min(room, m_count->sizeHint().width() + 2);
    const int titleWidth = std::min(room - countWidth, m_title->sizeHint().width() + 2);
    m_title->setGeometry(left, 0, titleWidth, h);
    m_count->setGeometry(left + titleWidth, 0, countWidth, h);
}
