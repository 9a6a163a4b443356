/*
 * Builds a fixed-layout caption bar over a picture: a bold title, a rich-text progress counter, a
 * multi-line description and save and share buttons, all on a clear-to-black gradient. The screen
 * width picks one of three variants, which set the bar's height, the button side and the title
 * width. Everything is placed once in the constructor from these numbers and the width.
 * setProgress rewrites the counter, and descriptionMaxHeight gives how tall the description may
 * grow before it reaches the buttons.
 */
#include "PicBottomView.h"

#include "UI/Button.h"
#include "UI/Font.h"
#include "UI/Label.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {
struct Layout
{
    int height;
    int buttonSide;
    int titleWidth;
};

Layout layoutOf(PicBottomView::Variant variant)
{
    switch (variant) {
    case PicBottomView::Variant::Medium:
        return {150, 36, 240};
    case PicBottomView::Variant::Wide:
        return {160, 40, 270};
    case PicBottomView::Variant::Narrow:
        break;
    }
    // Narrow, and any value the switch does not return for, get the smallest sizes.
    return {140, 32, 200};
}
} // namespace

PicBottomView::Variant PicBottomView::variantForWidth(int screenWidth)
{
    // Only the exact widths 375 and 414 get the larger variants; any other width, 390 included, is
    // Narrow.
    if (screenWidth == 375)
        return Variant::Medium;
    if (screenWidth == 414)
        return Variant::Wide;
    return Variant::Narrow;
}

PicBottomView::PicBottomView(int screenWidth, QWidget *parent)
    : QWidget(parent), m_variant(variantForWidth(screenWidth))
{
    const Layout layout = layoutOf(m_variant);
    resize(screenWidth, layout.height);

    m_titleTextLabel = new Label(this);
    m_titleTextLabel->setObjectName(QStringLiteral("titleTextLabel"));
    m_titleTextLabel->setFont(Font::bold(16));
    m_titleTextLabel->setTextColor(Qt::white);
    m_titleTextLabel->setGeometry(5, 8, layout.titleWidth, 24);

    m_progressLabel = new QLabel(this);
    m_progressLabel->setTextFormat(Qt::RichText);
    m_progressLabel->setFont(Font::system(14));
    m_progressLabel->setStyleSheet(QStringLiteral("color: white"));
    m_progressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Right-aligned in the last 85 px: 80 px wide with a 5 px margin.
    m_progressLabel->setGeometry(screenWidth - 85, 6, 80, 28);

    m_descriptionLabel = new Label(this);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setFont(Font::system(14));
    m_descriptionLabel->setTextColor(Qt::white);
    m_descriptionLabel->setNumberOfLines(0);
    // The description is a fixed 310 px wide, whatever the screen width.
    m_descriptionLabel->setGeometry(5, 36, 310, 60);

    const int side = layout.buttonSide;
    // The buttons sit 6 px above the bottom edge; on Narrow, y = 140 − 32 − 6 = 102.
    const int y = layout.height - side - 6;
    m_downloadButton = new Button(this);
    m_downloadButton->setTitle(QStringLiteral("保存"));
    // Laid out right to left with 8 px gaps. On a 320-wide Narrow bar, save spans 280–312, share
    // 240–272 and the hidden collect button 200–232.
    m_downloadButton->setGeometry(screenWidth - side - 8, y, side, side);
    m_shareButton = new Button(this);
    m_shareButton->setTitle(QStringLiteral("分享"));
    m_shareButton->setGeometry(screenWidth - 2 * side - 16, y, side, side);
    m_collectButton = new Button(this);
    m_collectButton->setGeometry(screenWidth - 3 * side - 24, y, side, side);
    m_collectButton->hide();
    // Titles of 14 px: two characters fit the narrow bar's 32 pt buttons whole.
    for (Button *button : {m_downloadButton, m_shareButton}) {
        button->setTitleColor(Qt::white);
        button->setFont(Font::system(14));
    }
}

void PicBottomView::setProgress(qsizetype current, qsizetype count)
{
    // Fills current first and count second, with current large and bold, as in "3/12".
    m_progressLabel->setText(QStringLiteral("<span style=\"font-size:22px; font-weight:bold\">%1</span>/%2")
                                 .arg(current)
                                 .arg(count));
}

int PicBottomView::descriptionMaxHeight() const
{
    constexpr int kGap = 4;
    // The space from the description's top to 4 px above the buttons. Narrow gives 102 − 4 − 36 =
    // 62, and the result is never below 0.
    return std::max(0, m_downloadButton->y() - kGap - m_descriptionLabel->y());
}

void PicBottomView::paintEvent(QPaintEvent *)
{
    // Clear at the top to black at the bottom, below everything else on the bar.
    QPainter painter(this);
    // The vertical gradient runs from y 0 to the bar's height, so it stretches with the bar.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0, 0, 0, 0));
    gradient.setColorAt(1, QColor(0, 0, 0, 255));
    painter.fillRect(rect(), gradient);
}
