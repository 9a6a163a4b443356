#include "PhotoCollectionBottomView.h"

#include "UI/Button.h"
#include "UI/Label.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBrandColor(40, 32, 73);

// The count: white text on a round badge.
class CountLabel : public Label
{
public:
    using Label::Label;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, kBrandColor);
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

PhotoCollectionBottomView::PhotoCollectionBottomView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(250, 250, 250));
    setPalette(p);
    m_countLabel = new CountLabel(this);
    m_countLabel->setFontSize(13);
    m_countLabel->hide();

    m_scanBtn = new Button(Button::Custom, this);
    m_scanBtn->setTitle(QStringLiteral("预览"));
    m_scanBtn->setTitleColor(Qt::darkGray);
    m_scanBtn->setTitleColor(Qt::lightGray, Button::Disabled);
    m_scanBtn->setHandler([this] { scan(); });

    m_uploadBtn = new Button(Button::Custom, this);
    m_uploadBtn->setTitle(QStringLiteral("上传"));
    m_uploadBtn->setTitleColor(kBrandColor);
    m_uploadBtn->setTitleColor(QColor(1, 91, 201, 102), Button::Disabled);
    m_uploadBtn->setHandler([this] { upload(); });

    m_scanBtn->setEnabled(false);
    m_uploadBtn->setEnabled(false);
    resize(320, kHeight);
}

void PhotoCollectionBottomView::setSelectedCounts(qsizetype count)
{
    const bool any = count > 0;
    m_scanBtn->setEnabled(any);
    m_uploadBtn->setEnabled(any);
    m_countLabel->setText(any ? QString::number(count) : QString());
    m_countLabel->setVisible(any);
}

void PhotoCollectionBottomView::scan()
{
    if (m_scanBlock)
        m_scanBlock(this);
}

void PhotoCollectionBottomView::upload()
{
    if (m_uploadBlock)
        m_uploadBlock(this);
}

void PhotoCollectionBottomView::resizeEvent(QResizeEvent *)
{
    m_countLabel->setGeometry(width() - 70, 12, 20, 20);
    m_scanBtn->setGeometry(0, 0, 60, height());
    m_uploadBtn->setGeometry(width() - 60, 0, 60, height());
}

void PhotoCollectionBottomView::paintEvent(QPaintEvent *)
{
    // The hairline along the top.
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 0.5), QColor(192, 192, 192));
}
