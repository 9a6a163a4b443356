#include "CosCollectionCell.h"

#include "Network/ImageLoader.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Window.h"

#include <QIcon>

#include <cmath>

namespace {
// The mark grows back from 0.8 to full size like a spring of damping ratio 0.2 that comes to rest
// within the animation's time.
qreal springScale(qreal t)
{
    constexpr qreal damping = 0.2;
    const qreal omega = std::log(100.0) / (damping * CosCollectionCell::kSpringMs / 1000.0);
    const qreal damped = omega * std::sqrt(1 - damping * damping);
    const qreal seconds = t * CosCollectionCell::kSpringMs / 1000.0;
    const qreal envelope = std::exp(-damping * omega * seconds);
    const qreal x = envelope * (std::cos(damped * seconds) +
                                damping / std::sqrt(1 - damping * damping) * std::sin(damped * seconds));
    return t >= 1 ? 1.0 : 1.0 - 0.2 * x;
}
} // namespace

CosCollectionCell::CosCollectionCell(QWidget *parent) : CollectionViewCell(parent)
{
    const qreal unit = Window::screenSize().width() / 320.0;
    const int side = int(std::lround(75 * unit));
    m_photoImageV = new ImageView(contentView());
    m_photoImageV->setGeometry(0, 0, side, side);
    m_photoImageV->setBackgroundColor(QColor(242, 242, 242));
    m_photoImageV->setContentMode(ImageView::ScaleAspectFill);
    m_isSelectedImageV = new ImageView(contentView());
    m_markFrame =
        QRect(int(std::lround(54 * unit)), 3, int(std::lround(18 * unit)), int(std::lround(18 * unit)));
    m_isSelectedImageV->setGeometry(m_markFrame);
    m_isSelectedImageV->setContentMode(ImageView::ScaleAspectFill);
    m_isSelectedButton = new Button(Button::Custom, contentView());
    m_isSelectedButton->setGeometry(int(std::lround(37 * unit)), 0, int(std::lround(37 * unit)),
                                    int(std::lround(37 * unit)));
    m_isSelectedButton->setHandler([this] { buttonAction(); });
    showMark(QStringLiteral("bbs_photo_off"));
}

void CosCollectionCell::bindData(const QVariantMap &data)
{
    m_picUrl = data.value(QStringLiteral("pic")).toString();
    Animation::setOpacity(m_photoImageV, 0);
    m_photoImageV->setImageWithURL(m_picUrl, QPixmap(), ImageLoader::NoOption, {},
                                   [this](const QImage &, const QUrl &, ImageLoader::CacheType) {
                                       Animation::animate(kFadeInMs, 0, Animation::Linear,
                                                          {Animation::opacity(m_photoImageV, 1)}, {},
                                                          m_photoImageV);
                                   });
    setIsSelected(data.value(QStringLiteral("isSelected")).toBool(), false);
}

void CosCollectionCell::setIsSelected(bool selected, bool animate)
{
    m_isSelected = selected;
    showMark(selected ? QStringLiteral("bbs_photo_on") : QStringLiteral("bbs_photo_off"));
    if (!selected || !animate)
        return;
    const QRect rest = m_markFrame;
    Animation::stopAll(m_isSelectedImageV);
    Animation::animate(
        kSpringMs, 0, Animation::Linear,
        [mark = m_isSelectedImageV, rest](qreal t) {
            const qreal scale = springScale(t);
            const QSizeF size = QSizeF(rest.size()) * scale;
            const QPointF centre = QRectF(rest).center();
            mark->setGeometry(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2,
                                     size.width(), size.height())
                                  .toRect());
        },
        {}, m_isSelectedImageV);
}

void CosCollectionCell::buttonAction()
{
    if (!m_photoImageV->hasImage())
        return;
    setIsSelected(!m_isSelected, true);
    if (m_setSelectedBlock)
        m_setSelectedBlock(this);
}

void CosCollectionCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    Animation::stopAll(m_isSelectedImageV);
    m_photoImageV->cancelCurrentImageLoad();
    m_photoImageV->setImage(QPixmap());
    showMark(QStringLiteral("bbs_photo_off"));
}

void CosCollectionCell::showMark(const QString &name)
{
    m_markImageName = name;
    m_isSelectedImageV->setImage(QIcon(QStringLiteral(":/gallery/%1.svg").arg(name)).pixmap(QSize(36, 36)));
}
