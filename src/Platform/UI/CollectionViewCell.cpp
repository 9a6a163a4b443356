/*
 * Base item widget: a child content view kept covering the cell, and selection and highlight flags
 * whose setters subclasses override to show them.
 */
#include "CollectionViewCell.h"

CollectionViewCell::CollectionViewCell(QWidget *parent) : QWidget(parent)
{
    m_contentView = new QWidget(this);
    resize(50, 50);
}

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
}

void CollectionViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
}

void CollectionViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the content view covering the cell.
    m_contentView->setGeometry(rect());
}
