/*
 * Builds the bar under the photo grid and keeps its two buttons and its count badge in step with
 * the number of chosen pictures. setSelectedCounts is the only method that changes that state: it
 * stores the count, enables or disables both buttons, and springs the badge label in or shrinks it
 * out. resizeEvent snaps the badge to its resting or collapsed frame and pins the buttons to the
 * two edges. The buttons' handlers call scan and upload, which hand this bar to the blocks the
 * owner set.
 */
#include "PhotoCollectionBottomView.h"

#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/Label.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Fills the badge and colours the upload button's enabled title.
const QColor kBrandColor(40, 32, 73);

// The count: white text on a round badge, drawn to the label's size, so that a label scaled about its
// centre shows the badge scaled.
class CountLabel : public Label
{
public:
    using Label::Label;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At scale 0 the label has no area, so there is nothing to draw.
        if (width() <= 0 || height() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Everything is drawn in badge units of kCountSide and then mapped onto the label. For a
        // 10×10 px label both factors are 0.5, so the circle and the text shrink together.
        painter.scale(width() / qreal(PhotoCollectionBottomView::kCountSide),
                      height() / qreal(PhotoCollectionBottomView::kCountSide));
        const QRectF badge(0, 0, PhotoCollectionBottomView::kCountSide,
                           PhotoCollectionBottomView::kCountSide);
        QPainterPath shape;
        // Radii of half the side turn the rounded rect into a full circle.
        shape.addRoundedRect(badge, badge.width() / 2, badge.height() / 2);
        painter.fillPath(shape, kBrandColor);
        painter.setPen(Qt::white);
        painter.setFont(font());
        painter.drawText(badge, Qt::AlignCenter, text());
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
    // The badge stays hidden until setSelectedCounts first gets a count above zero.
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

    // Both buttons start disabled because m_count starts at 0.
    m_scanBtn->setEnabled(false);
    m_uploadBtn->setEnabled(false);
    // The width is provisional; the owner's layout sets the real frame, using kHeight for the
    // height.
    resize(320, kHeight);
}

void PhotoCollectionBottomView::setSelectedCounts(qsizetype count)
{
    const bool any = count > 0;
    // The count is stored before any animation is stopped. That way the shrink's completion
    // handler, run by stopAll or at its end, already sees the new count.
    m_count = count;
    m_scanBtn->setEnabled(any);
    m_uploadBtn->setEnabled(any);
    // A running grow or shrink ends first (a shrink's end hides the label only while nothing is chosen).
    Animation::stopAll(m_countLabel);
    if (any) {
        // The count springs in from nothing.
        m_countLabel->setText(QString::number(count));
        // Every positive count restarts from scale 0, so going from 2 to 3 replays the spring just
        // like going from 0 to 1.
        m_countLabel->setGeometry(Animation::scaledFrame(countFrame(), 0));
        m_countLabel->show();
        Animation::spring(kCountSpringMs, 0, kCountSpringDamping, 0,
                          {Animation::geometry(m_countLabel, countFrame())}, {}, m_countLabel);
    } else if (m_countLabel->isVisibleTo(this)) {
        // The count shrinks away.
        Animation::animate(
            kCountShrinkMs, 0, Animation::EaseInOut,
            {Animation::geometry(m_countLabel, Animation::scaledFrame(countFrame(), 0))},
            [this](bool) {
                // A later setSelectedCounts may end this shrink after m_count is already positive,
                // so the label is hidden only while the count is still 0.
                if (m_count == 0)
                    m_countLabel->hide();
            },
            m_countLabel);
    }
}

QRect PhotoCollectionBottomView::countFrame() const
{
    // The badge sits 70 px from the right edge and 12 px from the top. On a 320-wide bar it rests
    // at x 250–270, reaching into the upload button's 260–320.
    return QRect(width() - 70, 12, kCountSide, kCountSide);
}

void PhotoCollectionBottomView::scan()
{
    // With no block set, a tap does nothing.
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
    // Stopping first keeps a running animation from overwriting the frame set next, which is
    // computed for the new width.
    Animation::stopAll(m_countLabel);
    // Scale 1 for a shown count and 0 otherwise, so a resize during an animation snaps the badge
    // to where that animation would end.
    m_countLabel->setGeometry(Animation::scaledFrame(countFrame(), m_count > 0 ? 1 : 0));
    m_scanBtn->setGeometry(0, 0, 60, height());
    m_uploadBtn->setGeometry(width() - 60, 0, 60, height());
}

void PhotoCollectionBottomView::paintEvent(QPaintEvent *)
{
    // The hairline along the top.
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 0.5), QColor(192, 192, 192));
}
