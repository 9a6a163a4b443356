/*
 * A table cell showing one remote picture stretched to the cell's bounds, with a grey spinner
 * centred over it. The spinner starts in the constructor, on reuse and on every bind. bindData
 * starts the picture load, and the load's completion fades the picture in from transparent and
 * stops the spinner.
 */
#include "CosDetailImageCell.h"

#include "Foundation/Json.h"
#include "UI/ActivityIndicator.h"
#include "UI/Animation.h"
#include "UI/ImageView.h"

#include <QPointer>

CosDetailImageCell::CosDetailImageCell(QWidget *parent)
    : TableViewCell(Style::Default, QStringLiteral("CosDetailImageCell"), parent)
{
    setSelectionStyle(SelectionStyle::None);
    m_imageV = new ImageView(contentView());
    m_imageV->setContentMode(ImageView::ScaleToFill);
    m_loadingIndicator = new ActivityIndicator(ActivityIndicator::Gray, contentView());
    // Stopping the spinner also hides it, so the completion needs only stopAnimating().
    m_loadingIndicator->setHidesWhenStopped(true);
    m_loadingIndicator->startAnimating();
}

void CosDetailImageCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRect bounds = contentView()->rect();
    m_imageV->setGeometry(bounds);
    const QSize spinner = m_loadingIndicator->sizeHint();
    m_loadingIndicator->setGeometry((bounds.width() - spinner.width()) / 2,
                                    (bounds.height() - spinner.height()) / 2, spinner.width(),
                                    spinner.height());
}

void CosDetailImageCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_loadingIndicator->startAnimating();
}

void CosDetailImageCell::bindData(const QVariantMap &data)
{
    m_loadingIndicator->startAnimating();
    // The completion can arrive after the cell is deleted, so it reaches the cell through a
    // guarded pointer and returns if the cell is gone.
    const QPointer<CosDetailImageCell> self = this;
    m_imageV->setImageWithURL(Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("pic")))), {},
                              ImageLoader::NoOption, {},
                              [self](const QImage &, const QUrl &, ImageLoader::CacheType) {
                                  if (!self)
                                      return;
                                  // Any fade still running is stopped before the opacity resets to
                                  // 0, so two loads on a reused cell do not animate against each
                                  // other.
                                  Animation::stopAll(self->m_imageV);
                                  Animation::setOpacity(self->m_imageV, 0);
                                  Animation::animate(kFadeMs, 0, Animation::EaseInOut,
                                                     {Animation::opacity(self->m_imageV, 1.0)}, {}, self);
                                  self->m_loadingIndicator->stopAnimating();
                              });
}
