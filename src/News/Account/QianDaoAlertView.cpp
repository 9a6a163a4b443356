/*
 * Builds the check-in card's widgets in loadView with fixed pixel geometry. bindData then sets the
 * title text, sizes the title label and places it in the space left above the two buttons.
 */
#include "QianDaoAlertView.h"

#include "Common/LOLWindow.h"
#include "Common/QXCommon.h"

#include "UI/Storyboard.h"

#include <cmath>

namespace {

constexpr int kTitleTop = 20;
constexpr int kTitleSide = 20;
constexpr int kCardButtonHeight = 36;
constexpr int kButtonBottom = 18;

// Runs at static initialisation, so the screen is registered before any storyboard lookup.
[[maybe_unused]] const bool registeredQianDaoAlertView = [] {
    Storyboard::registerScreen("Main", "QianDaoAlertView", [] { return new QianDaoAlertView; });
    return true;
}();

Button *makeButton(QWidget *card, const QString &title, const QColor &background)
{
    auto *button = new Button(Button::Custom, card);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(background);
    button->setCornerRadius(3);
    return button;
}

} // namespace

QianDaoAlertView::QianDaoAlertView()
{
    setObjectName(QStringLiteral("QianDaoAlertView"));
}

QWidget *QianDaoAlertView::loadView()
{
    QWidget *card = LOLWindow::makeCardView(QStringLiteral("QianDaoAlertView"), QSize(kWidth, kHeight));

    m_titleLabel = new LineSpacedLabel(card);
    QFont font = m_titleLabel->textFont();
    font.setPixelSize(16);
    m_titleLabel->setTextFont(font);
    m_titleLabel->setTextColor(QColor(40, 32, 73));
    m_titleLabel->setLineSpacing(kTitleLineSpacing);
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_titleLabel->setGeometry(kTitleSide, kTitleTop, kWidth - 2 * kTitleSide, 0);

    // With the 270 × 160 card, the buttons start at 160 − 18 − 36 = 106 and are (270 − 60) / 2 =
    // 105 wide, which leaves 20 px at each side and between them.
    const int buttonTop = kHeight - kButtonBottom - kCardButtonHeight;
    const int buttonWidth = (kWidth - 3 * kTitleSide) / 2;
    m_cancelBtn = makeButton(card, QStringLiteral("取消"), QColor(176, 176, 174));
    m_cancelBtn->setGeometry(kTitleSide, buttonTop, buttonWidth, kCardButtonHeight);
    m_cancelBtn->setHandler([this] { cancel(); });
    m_qianDaoBtn = makeButton(card, QStringLiteral("签到"), QColor(255, 127, 0));
    // Mirrors the cancel button from the right edge: x = 270 − 20 − 105 = 145.
    m_qianDaoBtn->setGeometry(kWidth - kTitleSide - buttonWidth, buttonTop, buttonWidth, kCardButtonHeight);
    m_qianDaoBtn->setHandler([this] { qiandao(); });
    return card;
}

void QianDaoAlertView::bindData(const QVariantMap &data)
{
    // Forces loadView so the label exists before it is written.
    view();
    const QVariant title = data.value(QStringLiteral("title"));
    // A title that is not a string shows as empty.
    m_titleLabel->setText(title.typeId() == QMetaType::QString ? title.toString() : QString());
    // The title's lines sit centred in the space above the buttons.
    const int room = kHeight - kButtonBottom - kCardButtonHeight - kTitleTop - 10;
    // room = 160 − 18 − 36 − 20 − 10 = 76; a title needing 40 px is placed at 20 + (76 − 40) / 2 =
    // 38, and one needing more than 76 px is cut to 76.
    const int height =
        std::min(room, int(std::ceil(m_titleLabel->sizeThatFits(m_titleLabel->width()).height())));
    m_titleLabel->setGeometry(kTitleSide, kTitleTop + (room - height) / 2, m_titleLabel->width(), height);
}

void QianDaoAlertView::qiandao()
{
    QXCommon::presentLoginViewController();
    LOLWindow::sharedWindow()->hide();
}

void QianDaoAlertView::cancel()
{
    LOLWindow::sharedWindow()->hide();
}
