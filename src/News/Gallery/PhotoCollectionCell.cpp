/*
 * Makes one grid cell: a thumbnail filling the cell, a selection mark image, and a transparent
 * button over the mark's corner. bindData records the asset, requests its thumbnail asynchronously
 * and shows the mark without animation. setIsSelected swaps the mark image and, when marking with
 * animate, springs it toward m_markFrame, which resizeEvent sets. A tap on the button runs
 * buttonAction, which passes the cell to the block from bindData.
 */
#include "PhotoCollectionCell.h"

#include "Services/PhotoLibrary.h"
#include "Services/Services.h"
#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Window.h"

#include <QIcon>

PhotoCollectionCell::PhotoCollectionCell(QWidget *parent) : CollectionViewCell(parent)
{
    m_photo = new ImageView(contentView());
    m_photo->setContentMode(ImageView::ScaleAspectFill);
    m_photo->setBackgroundColor(QColor(230, 230, 230));
    // The photo and the mark let clicks through, so taps reach the button or the cell beneath.
    m_photo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mark = new ImageView(contentView());
    m_mark->setContentMode(ImageView::ScaleAspectFill);
    m_mark->setImage(markImage(false));
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_button = new Button(Button::Custom, contentView());
    m_button->setHandler([this] { buttonAction(); });
}

QPixmap PhotoCollectionCell::markImage(bool on)
{
    return QIcon(on ? QStringLiteral(":/mine/bbs_photo_on.svg") : QStringLiteral(":/mine/bbs_photo_off.svg"))
        .pixmap(48, 48);
}

void PhotoCollectionCell::bindData(const QString &asset, bool isSelected, SelectedBlock block)
{
    m_asset = asset;
    m_photo->setImage(QPixmap());
    // The thumbnail is requested at twice the cell width, and at least 1 before the cell has a
    // size. A 75 px cell asks for 150.
    const int side = std::max(1, 2 * width());
    Services::photoLibrary()->requestThumbnail(asset, side, this, [this, asset](const QImage &picture) {
        // The cell may have been rebound before this answer arrives; comparing against m_asset
        // drops a thumbnail meant for the old asset.
        if (asset == m_asset)
            m_photo->setImage(picture);
    });
    // Binding never animates; only a tap passes animate as true.
    setIsSelected(isSelected, false);
    m_block = std::move(block);
}

void PhotoCollectionCell::setIsSelected(bool isSelected, bool animate)
{
    m_isSelected = isSelected;
    m_mark->setImage(markImage(isSelected));
    if (!isSelected || !animate)
        return;
    // The mark grows back from 0.8 to its size on a loose spring.
    Animation::stopAll(m_mark);
    // The frame shrinks to kMarkStartScale of m_markFrame, and the spring brings it back to full
    // size.
    m_mark->setGeometry(Animation::scaledFrame(m_markFrame, kMarkStartScale));
    Animation::spring(kSpringMs, 0, kSpringDamping, 0, {Animation::geometry(m_mark, m_markFrame)}, {},
                      m_mark);
}

void PhotoCollectionCell::buttonAction()
{
    if (m_block)
        m_block(this);
}

void PhotoCollectionCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    // Clearing the asset makes any thumbnail still on its way for the old binding fail the check
    // in bindData.
    m_asset.clear();
    Animation::stopAll(m_mark);
    m_mark->setImage(markImage(false));
}

void PhotoCollectionCell::resizeEvent(QResizeEvent *event)
{
    CollectionViewCell::resizeEvent(event);
    // Laid out for the 320-pt design, scaled by the screen width.
    const qreal k = Window::screenSize().width() / 320.0;
    m_photo->setGeometry(0, 0, width(), height());
    // A running spring ends at the old frame first, so the new one is not overwritten.
    Animation::stopAll(m_mark);
    // With k = 1 (a 320-wide screen) the mark sits 54 px in and 3 px down and is 18 px square. The
    // button covers x 37–74 and y 0–37, around the mark.
    m_markFrame = QRect(qRound(54 * k), 3, qRound(18 * k), qRound(18 * k));
    m_mark->setGeometry(m_markFrame);
    m_button->setGeometry(qRound(37 * k), 0, qRound(37 * k), qRound(37 * k));
}
