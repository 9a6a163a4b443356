/*
 * A save-grid cell holding one picture and a toggleable mark. The constructor sizes everything
 * from a 320-pt-wide base scaled to the screen. bindData loads the picture with a fade-in and sets
 * the mark without animation. The mark button's tap goes through buttonAction, which flips the
 * mark and then calls the screen's block. prepareForReuse cancels the load and clears the picture,
 * which also makes buttonAction ignore taps until the next picture arrives.
 */
#include "CosCollectionCell.h"

#include "Network/ImageLoader.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Window.h"

#include <QIcon>

#include <cmath>

CosCollectionCell::CosCollectionCell(QWidget *parent) : CollectionViewCell(parent)
{
    // On a 375-wide screen unit is 375/320 ≈ 1.17, so the 75-unit picture side becomes 88.
    const qreal unit = Window::screenSize().width() / 320.0;
    const int side = int(std::lround(75 * unit));
    m_photoImageV = new ImageView(contentView());
    m_photoImageV->setGeometry(0, 0, side, side);
    m_photoImageV->setBackgroundColor(QColor(242, 242, 242));
    m_photoImageV->setContentMode(ImageView::ScaleAspectFill);
    // A marked picture is saved as this view holds it: the whole picture.
    m_photoImageV->setDecodesAtViewSize(false);
    m_isSelectedImageV = new ImageView(contentView());
    // The mark is 18 units square at x 54 units, 3 pt from the top, inside the top right of the
    // 75-unit picture; the frame is kept as the spring's end point.
    m_markFrame =
        QRect(int(std::lround(54 * unit)), 3, int(std::lround(18 * unit)), int(std::lround(18 * unit)));
    m_isSelectedImageV->setGeometry(m_markFrame);
    m_isSelectedImageV->setContentMode(ImageView::ScaleAspectFill);
    m_isSelectedButton = new Button(Button::Custom, contentView());
    // The touch area is a larger 37-unit square at the picture's top right that covers the mark.
    m_isSelectedButton->setGeometry(int(std::lround(37 * unit)), 0, int(std::lround(37 * unit)),
                                    int(std::lround(37 * unit)));
    m_isSelectedButton->setHandler([this] { buttonAction(); });
    showMark(QStringLiteral("bbs_photo_off"));
}

void CosCollectionCell::bindData(const QVariantMap &data)
{
    m_picUrl = data.value(QStringLiteral("pic")).toString();
    // The picture starts invisible so the load's completion can fade it in.
    Animation::setOpacity(m_photoImageV, 0);
    m_photoImageV->setImageWithURL(m_picUrl, QPixmap(), ImageLoader::NoOption, {},
                                   [this](const QImage &, const QUrl &, ImageLoader::CacheType) {
                                       Animation::animate(kFadeInMs, 0, Animation::Linear,
                                                          {Animation::opacity(m_photoImageV, 1)}, {},
                                                          m_photoImageV);
                                   });
    // Set without animation, so a cell rebound while scrolling shows its mark at rest.
    setIsSelected(data.value(QStringLiteral("isSelected")).toBool(), false);
}

void CosCollectionCell::setIsSelected(bool selected, bool animate)
{
    m_isSelected = selected;
    showMark(selected ? QStringLiteral("bbs_photo_on") : QStringLiteral("bbs_photo_off"));
    if (!selected || !animate)
        return;
    // The mark grows back from 0.8 to its size on a loose spring.
    Animation::stopAll(m_isSelectedImageV);
    m_isSelectedImageV->setGeometry(Animation::scaledFrame(m_markFrame, kMarkStartScale));
    Animation::spring(kSpringMs, 0, kSpringDamping, 0, {Animation::geometry(m_isSelectedImageV, m_markFrame)},
                      {}, m_isSelectedImageV);
}

void CosCollectionCell::buttonAction()
{
    if (!m_photoImageV->hasImage())
        return;
    // The mark flips before the block runs, so the block reads the new state through isMarked().
    setIsSelected(!m_isSelected, true);
    if (m_setSelectedBlock)
        m_setSelectedBlock(this);
}

void CosCollectionCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    Animation::stopAll(m_isSelectedImageV);
    // The previous load is cancelled so a late answer for the old picture does not land in the
    // reused cell.
    m_photoImageV->cancelCurrentImageLoad();
    m_photoImageV->setImage(QPixmap());
    // Only the mark's picture is reset; m_isSelected keeps its value until bindData sets it again.
    showMark(QStringLiteral("bbs_photo_off"));
}

void CosCollectionCell::showMark(const QString &name)
{
    m_markImageName = name;
    m_isSelectedImageV->setImage(QIcon(QStringLiteral(":/gallery/%1.svg").arg(name)).pixmap(QSize(36, 36)));
}
