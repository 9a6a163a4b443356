/*
 * Builds the reward card from four parts: a RewardTitleLabel that lays out and paints its own text
 * so one range can take a second colour, two centred labels for the subtitle and the balance, and
 * an OK button. bindData fills them from the map and colours the number part of the title. It also
 * keeps the balance line tied to the session's points through one connection, made on the first
 * bind.
 */
#include "QianDaoSuccessAlertView.h"

#include "Common/LOLWindow.h"
#include "Common/QXUser.h"

#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/Storyboard.h"

#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kTitlePixelSize = 16;
constexpr qsizetype kTitlePrefix = 11;
constexpr qsizetype kTitleSuffix = 3;

[[maybe_unused]] const bool registeredQianDaoSuccessAlertView = [] {
    Storyboard::registerScreen("Main", "QianDaoSuccessAlertView", [] { return new QianDaoSuccessAlertView; });
    return true;
}();

// Any value that is not a string, a missing key included, gives an empty string.
QString textOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

Label *makeLabel(QWidget *parent, int pixelSize, const QColor &color)
{
    auto *label = new Label(parent);
    label->setFontSize(pixelSize);
    label->setTextColor(color);
    label->setAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    return label;
}

} // namespace

RewardTitleLabel::RewardTitleLabel(QWidget *parent) : QWidget(parent)
{
    QFont font = this->font();
    font.setPixelSize(kTitlePixelSize);
    setFont(font);
}

void RewardTitleLabel::setText(const QString &text, qsizetype start, qsizetype length)
{
    m_text = text;
    // Example: in a 20-character text, start 11 with length 6 ends at 17, inside the text; start
    // 11 with length 12 would end at 23 and colour nothing.
    const bool inside = start >= 0 && length > 0 && start + length <= text.size();
    m_start = inside ? start : 0;
    m_length = inside ? length : 0;
    update();
}

void RewardTitleLabel::setColors(const QColor &textColor, const QColor &rangeColor)
{
    m_color = textColor;
    m_rangeColor = rangeColor;
    update();
}

void RewardTitleLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void RewardTitleLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QTextLayout layout(m_text, font());
    QTextOption option(m_alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    QTextLayout::FormatRange whole;
    whole.start = 0;
    whole.length = int(m_text.size());
    whole.format.setForeground(m_color);
    formats.append(whole);
    // The range is appended after the whole-text range, so its colour wins over the characters it
    // covers.
    if (m_length > 0) {
        QTextLayout::FormatRange range;
        range.start = int(m_start);
        range.length = int(m_length);
        range.format.setForeground(m_rangeColor);
        formats.append(range);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Each line wraps to the widget's width and sits directly below the previous one.
        line.setLineWidth(width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // The block is centred vertically; a block taller than the widget starts at the top and runs
    // past the bottom.
    layout.draw(&painter, QPointF(0, std::max<qreal>(0, (this->height() - height) / 2)));
}

QianDaoSuccessAlertView::QianDaoSuccessAlertView()
{
    setObjectName(QStringLiteral("QianDaoSuccessAlertView"));
}

QWidget *QianDaoSuccessAlertView::loadView()
{
    QWidget *card =
        LOLWindow::makeCardView(QStringLiteral("QianDaoSuccessAlertView"), QSize(kWidth, kHeight));

    m_getPotinsLabel = new RewardTitleLabel(card);
    // The title gets 44 px from y 12; the subtitle and the balance follow at 58 and 82; the button
    // sits 50 px above the bottom, inset 60 px on each side.
    m_getPotinsLabel->setGeometry(15, 12, kWidth - 30, 44);
    m_subtitleLabel = makeLabel(card, 14, QColor(120, 120, 120));
    m_subtitleLabel->setGeometry(15, 58, kWidth - 30, 22);
    m_currentPointLabel = makeLabel(card, 14, QColor(120, 120, 120));
    m_currentPointLabel->setGeometry(15, 82, kWidth - 30, 22);
    m_queRenBtn = new Button(Button::Custom, card);
    m_queRenBtn->setTitle(QStringLiteral("确定"));
    m_queRenBtn->setBackgroundColor(QColor(255, 127, 0));
    m_queRenBtn->setCornerRadius(3);
    m_queRenBtn->setGeometry(60, kHeight - 50, kWidth - 120, 36);
    m_queRenBtn->setHandler([this] { queRenBtnAction(); });
    return card;
}

void QianDaoSuccessAlertView::bindData(const QVariantMap &data)
{
    view();
    const QString title = textOf(data.value(QStringLiteral("title")));
    // Too short a title has no number between the fixed words: it is drawn in one colour.
    const qsizetype length = title.size() - kTitlePrefix - kTitleSuffix;
    m_getPotinsLabel->setText(title, kTitlePrefix, length > 0 ? length : 0);
    m_subtitleLabel->setText(textOf(data.value(QStringLiteral("subtitle"))));
    // The line follows the balance while the card is up: the refresh that follows a reward may
    // answer after the card came.
    const auto showPoints = [this] {
        // The label is held by a QPointer, so a call after the widget is gone does nothing.
        if (m_currentPointLabel)
            m_currentPointLabel->setText(
                QStringLiteral("已有积分: %1积分").arg(QXUser::sharedInstance()->points()));
    };
    showPoints();
    // A valid connection converts to true, so binding again adds no second handler; the
    // connection's context is this card, so it ends with the card.
    if (!m_followsPoints)
        m_followsPoints = connect(QXUser::sharedInstance(), &QXUser::pointsChanged, this, showPoints);
}

void QianDaoSuccessAlertView::queRenBtnAction()
{
    LOLWindow::sharedWindow()->hide();
}
