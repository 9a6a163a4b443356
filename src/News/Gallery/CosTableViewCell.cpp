/*
 * Shows one album row: a top-aligned picture over a title band of kTitleHeight, with a spinner
 * centred on the picture area. Cells are reused, so bindData first resets the view to its loading
 * look: hidden, grey, spinning. It then requests the picture, and the completion clears the ground
 * and fades the picture in.
 */
#include "CosTableViewCell.h"

#include "Foundation/Json.h"
#include "UI/ActivityIndicator.h"
#include "UI/Animation.h"
#include "UI/ImageView.h"
#include "UI/Label.h"

#include <QPointer>

const QColor CosTableViewCell::kLoadingBackground(242, 242, 242);

CosTableViewCell::CosTableViewCell(QWidget *parent)
    : TableViewCell(Style::Default, QStringLiteral("CosTableViewCell"), parent)
{
    setSelectionStyle(SelectionStyle::None);
    m_imageV = new ImageView(contentView());
    m_imageV->setContentMode(ImageView::Top);
    m_imageV->setBackgroundColor(kLoadingBackground);
    m_titleLabel = new Label(contentView());
    m_titleLabel->setFontSize(15);
    m_titleLabel->setTextColor(QColor(18, 18, 18));
    m_loadingIndicator = new ActivityIndicator(ActivityIndicator::Gray, contentView());
    m_loadingIndicator->setHidesWhenStopped(true);
    m_loadingIndicator->startAnimating();
}

void CosTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRect bounds = contentView()->rect();
    // The picture takes all but the title band; a row of width 320 is 226 high, so the picture
    // gets 180.
    const int pictureHeight = std::max(0, bounds.height() - kTitleHeight);
    m_imageV->setGeometry(0, 0, bounds.width(), pictureHeight);
    // The title is inset 12 on each side, so its width is the row width minus 24.
    m_titleLabel->setGeometry(12, pictureHeight, std::max(0, bounds.width() - 24), kTitleHeight);
    const QSize spinner = m_loadingIndicator->sizeHint();
    // Centred within the picture area, not the whole cell.
    m_loadingIndicator->setGeometry((bounds.width() - spinner.width()) / 2,
                                    (pictureHeight - spinner.height()) / 2, spinner.width(),
                                    spinner.height());
}

void CosTableViewCell::bindData(const QVariantMap &data)
{
    // A reused cell may still be fading in its previous picture; stopping it first keeps that fade
    // from lifting the opacity set to 0 next.
    Animation::stopAll(m_imageV);
    Animation::setOpacity(m_imageV, 0);
    m_imageV->setBackgroundColor(kLoadingBackground);
    m_loadingIndicator->startAnimating();
    m_titleLabel->setText(Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("title")))));
    // The load can finish after the cell is destroyed; the guard turns that late callback into a
    // no-op.
    const QPointer<CosTableViewCell> self = this;
    // Whether or not the picture came, the view fades in on a clear ground and the spinner stops.
    m_imageV->setImageWithURL(Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("litpic")))), {},
                              ImageLoader::NoOption, {},
                              [self](const QImage &, const QUrl &, ImageLoader::CacheType) {
                                  if (!self)
                                      return;
                                  self->m_loadingIndicator->stopAnimating();
                                  self->m_imageV->setBackgroundColor(Qt::transparent);
                                  Animation::animate(kFadeMs, 0, Animation::EaseInOut,
                                                     {Animation::opacity(self->m_imageV, 1.0)}, {}, self);
                              });
}
