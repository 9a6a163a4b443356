/*
 * Builds and lays out the common offer-wall task row. The constructor creates the icon, three text
 * labels, the reward label and the achieve button inside the content view, and layoutSubviews
 * places them for the current size. Subclasses fill the row through the static text helpers and
 * setReward. The button only forwards its tap to the handler the owner sets.
 */
#include "OfferWallCell.h"

#include "Foundation/Json.h"

#include <QJsonValue>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int kIconSize = 56;
constexpr int kTextLeft = 76;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 24;
const QColor kTitleColor(21, 21, 21);
const QColor kTextColor(96, 96, 96);
const QColor kRewardColor(255, 59, 0);
} // namespace

OfferWallCell::OfferWallCell(const QString &reuseIdentifier) : TableViewCell(Style::Default, reuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    QWidget *content = contentView();
    m_iconImageV = new ImageView(content);
    m_iconImageV->setBackgroundColor(QColor(230, 230, 230));
    m_iconImageV->setCornerRadius(10);
    m_titleLabel = new Label(content);
    m_titleLabel->setFontSize(16, QFont::Bold);
    m_titleLabel->setTextColor(kTitleColor);
    m_shortTextLabel = new Label(content);
    m_shortTextLabel->setFontSize(13);
    m_shortTextLabel->setTextColor(kTextColor);
    m_shortStepsLabel = new Label(content);
    m_shortStepsLabel->setFontSize(12);
    m_shortStepsLabel->setTextColor(kTextColor);
    m_pointsLabel = new RewardTitleLabel(content);
    m_pointsLabel->setAlignment(Qt::AlignLeft);
    m_pointsLabel->setColors(kTextColor, kRewardColor);
    QFont font = m_pointsLabel->font();
    font.setPixelSize(12);
    m_pointsLabel->setFont(font);
    m_achieveBtn = new Button(Button::Custom, content);
    m_achieveBtn->setTitle(QStringLiteral("去完成"));
    m_achieveBtn->setTitleColor(Qt::white);
    m_achieveBtn->setCornerRadius(12);
    const QIcon red(QStringLiteral(":/shop/global_red.svg"));
    m_achieveBtn->setBackgroundImage(red, Button::Normal);
    m_achieveBtn->setBackgroundImage(red, Button::Highlighted);
    font = m_achieveBtn->font();
    font.setPixelSize(13);
    m_achieveBtn->setFont(font);
    m_achieveBtn->setHandler([this] { archieveBtnAction(); });
}

void OfferWallCell::archieveBtnAction()
{
    // With no handler set, the tap is ignored.
    if (m_tapHandler)
        m_tapHandler(this);
}

QString OfferWallCell::wholeNumber(double value)
{
    // printf's rounding (halves to even), not QString::number's.
    char text[64];
    // Non-finite rewards print as "0" rather than "nan" or "inf".
    std::snprintf(text, sizeof text, "%.0f", std::isfinite(value) ? value : 0.0);
    return QString::fromLatin1(text);
}

QString OfferWallCell::rewardText(double reward)
{
    return QStringLiteral("奖励: %1积分").arg(wholeNumber(reward));
}

QString OfferWallCell::text(const QVariant &value)
{
    return Json::string(QJsonValue::fromVariant(value));
}

QString OfferWallCell::unescaped(const QVariant &value)
{
    // The text is turned into UTF-8 bytes before decoding, so escaped multibyte sequences come
    // back as single characters.
    return QUrl::fromPercentEncoding(text(value).toUtf8());
}

void OfferWallCell::setReward(double reward)
{
    const QString shown = rewardText(reward);
    // "奖励: " stays in the text colour; the number and "积分" after it are orange.
    m_pointsLabel->setText(shown, 4, shown.size() - 4);
}

void OfferWallCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int width = contentView()->width();
    const int height = contentView()->height();
    // Width left for text after the left inset, the button and 20 of margins, never negative: a
    // 320-wide row gives 320 − 76 − 64 − 20 = 160.
    const int textWidth = std::max(0, width - kTextLeft - kButtonWidth - 20);
    // The icon and button are centred vertically; in an 80-high row the icon sits at y 12 and the
    // button at y 28, while the four text lines stack at 6, 26, 43 and 59.
    m_iconImageV->setGeometry(10, (height - kIconSize) / 2, kIconSize, kIconSize);
    m_titleLabel->setGeometry(kTextLeft, 6, textWidth, 20);
    m_shortTextLabel->setGeometry(kTextLeft, 26, textWidth, 17);
    m_shortStepsLabel->setGeometry(kTextLeft, 43, textWidth, 16);
    m_pointsLabel->setGeometry(kTextLeft, 59, textWidth, 16);
    m_achieveBtn->setGeometry(width - kButtonWidth - 10, (height - kButtonHeight) / 2, kButtonWidth,
                              kButtonHeight);
}
