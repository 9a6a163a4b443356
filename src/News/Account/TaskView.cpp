/*
 * Shows one offer-wall task as a pop-up card with its icon, title, subtitle, points, instructions
 * and a get button. sharedInstance hands out one card at a time and makes a new one after the
 * pop-up window has deleted the last. makeViews lays out the fixed parts. bindData fills them from
 * a MoPan or WAPS item and grows the card to fit the instructions. The get button opens the task's
 * web link only when taskLink accepts it. Closing hides the shared pop-up window, and the card
 * accepts its own mouse presses and releases.
 */
#include "TaskView.h"

#include "Account/AdManager.h"
#include "Account/MoPanCell.h"
#include "Account/OfferWallCell.h"
#include "Common/JVPopWindow.h"
#include "Common/UIImage+Additional.h"
#include "Common/UILabel+StringFrame.h"

#include "Foundation/Json.h"
#include "Services/LinkOpener.h"
#include "UI/Window.h"

#include <QJsonValue>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kInitialHeight = 250;
const QColor kTaskTextColor(40, 32, 73);
const QColor kGrey(96, 96, 96);
const QColor kLightGrey(220, 220, 220);

Label *makeLabel(QWidget *parent, int pixelSize, QFont::Weight weight, const QColor &color)
{
    auto *label = new Label(parent);
    label->setFontSize(pixelSize, weight);
    label->setTextColor(color);
    return label;
}
} // namespace

TaskView *TaskView::sharedInstance()
{
    // The pop-up window deletes its cards when it hides; the next showing gets a new card.
    static QPointer<TaskView> card;
    // The QPointer turns null once the window deletes the card, which makes a new card on the next
    // call.
    if (!card)
        card = new TaskView;
    return card;
}

TaskView::TaskView()
{
    setObjectName(QStringLiteral("TaskView"));
    // The card is 10 pt narrower than the screen on each side; bindData replaces the starting
    // height.
    resize(Window::screenSize().width() - 20, kInitialHeight);
    makeViews();
}

void TaskView::makeViews()
{
    const int w = width();
    m_iconImageV = new ImageView(this);
    m_iconImageV->setGeometry(8, 18, 57, 57);
    m_iconImageV->setBackgroundColor(kLightGrey);
    m_titleLabel = makeLabel(this, 18, QFont::Bold, QColor(21, 21, 21));
    m_titleLabel->setGeometry(77, 18, w - 87, 20);
    m_closeBtn = new Button(Button::Custom, this);
    m_closeBtn->setGeometry(w - 28, 4, 24, 24);
    m_closeBtn->setBackgroundColor(kTaskTextColor);
    m_closeBtn->setImage(QIcon(QPixmap::fromImage(closeImageWithBackgroundColor(kTaskTextColor))));
    m_closeBtn->setHandler([this] { close(); });
    m_subtitleLabel = makeLabel(this, 14, QFont::Normal, kGrey);
    m_subtitleLabel->setGeometry(77, 38, w - 87, 21);
    m_pointsLabel = makeLabel(this, 12, QFont::Bold, QColor(255, 60, 0));
    m_pointsLabel->setGeometry(77, 60, w - 87, 14);
    auto *heading = makeLabel(this, 17, QFont::Bold, QColor(8, 111, 222));
    heading->setText(QStringLiteral("任务说明:"));
    heading->setGeometry(10, 98, w - 20, 20);
    m_detailStepsLabel = makeLabel(this, 14, QFont::Normal, kGrey);
    // Zero lines lets the instructions wrap without limit; their height stays 0 until bindData
    // measures the text.
    m_detailStepsLabel->setNumberOfLines(0);
    m_detailStepsLabel->setGeometry(10, 123, w - 20, 0);
    m_downloadBtn = new Button(Button::Custom, this);
    m_downloadBtn->setBackgroundColor(kTaskTextColor);
    m_downloadBtn->setTitle(QStringLiteral("立即获取"));
    m_downloadBtn->setTitleColor(Qt::white);
    QFont font = m_downloadBtn->font();
    font.setPixelSize(17);
    font.setBold(true);
    m_downloadBtn->setFont(font);
    m_downloadBtn->setGeometry(8, 133, w - 16, 33);
    m_downloadBtn->setHandler([this] { downloadApp(); });
}

void TaskView::bindData(const QVariantMap &item, int adSource)
{
    const int w = width();
    // Width is set again before the text is measured, so the wrap uses the card's current width.
    m_detailStepsLabel->resize(w - 20, m_detailStepsLabel->height());
    m_adSource = adSource;
    m_data = item;
    const float scale = AdManager::sharedInstance()->pointScale;
    const auto value = [&item](const char *key) { return item.value(QString::fromLatin1(key)); };
    // For any other source the labels keep what they held, but the card is still laid out again
    // below.
    if (adSource == MoPan) {
        m_iconImageV->setImageWithURL(OfferWallCell::text(value("iconUrl")));
        m_titleLabel->setText(OfferWallCell::text(value("title")));
        m_subtitleLabel->setText(OfferWallCell::text(value("subtitle")));
        m_detailStepsLabel->setText(OfferWallCell::text(value("earnStep")));
        m_pointsLabel->setText(OfferWallCell::wholeNumber(MoPanCell::reward(item, scale)) +
                               QStringLiteral("积分"));
    } else if (adSource == WAPS) {
        m_iconImageV->setImageWithURL(OfferWallCell::text(value("app_icon")));
        m_titleLabel->setText(OfferWallCell::unescaped(value("app_name")));
        m_subtitleLabel->setText(OfferWallCell::unescaped(value("app_adwords")));
        const QString activeWord = OfferWallCell::unescaped(value("active_word"));
        // The task's "active_word" is preferred; "tip" is shown only when it is empty.
        m_detailStepsLabel->setText(activeWord.isEmpty() ? OfferWallCell::unescaped(value("tip"))
                                                         : activeWord);
        // The card takes the whole units before multiplying ("2.5" gives 2 units), in single precision.
        const float points = float(Json::integer(QJsonValue::fromVariant(value("points"))));
        m_pointsLabel->setText(OfferWallCell::wholeNumber(double(points * scale)) + QStringLiteral("积分"));
    }
    // Measured at the label's width with a very tall limit, so the height is what the wrapped text
    // needs.
    const QSizeF text = Text::boundingRectWithSize(m_detailStepsLabel, QSizeF(w - 20, 100000));
    m_detailStepsLabel->setGeometry(10, 123, w - 20, int(std::ceil(text.height())));
    m_downloadBtn->move(8, m_detailStepsLabel->geometry().y() + m_detailStepsLabel->height() + 10);
    // The button sits 10 pt under the text and the card ends 18 pt under the button. With 40 pt of
    // text the button's top is at 173 and the card is 173 + 33 + 18 = 224 pt high.
    resize(w, m_downloadBtn->y() + m_downloadBtn->height() + 18);
}

std::optional<QUrl> TaskView::taskLink(const QVariantMap &item, int adSource)
{
    QString address;
    // WAPS items link through "click_url" and MoPan items through "downloadUrl"; any other source
    // gets no address, and so no link.
    if (adSource == WAPS)
        address = OfferWallCell::text(item.value(QStringLiteral("click_url")));
    else if (adSource == MoPan)
        address = OfferWallCell::text(item.value(QStringLiteral("downloadUrl")));
    if (address.isEmpty())
        return std::nullopt;
    // Strict parsing leaves a loosely written address invalid, so it is turned down below.
    const QUrl url(address, QUrl::StrictMode);
    // The scheme is lower-cased, so "HTTPS" passes the same as "https".
    const QString scheme = url.scheme().toLower();
    // Only a web page: a store link, a local file or a scheme of another program opens nothing here.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return std::nullopt;
    return url;
}

void TaskView::downloadApp()
{
    // With no acceptable link, the button does nothing.
    if (const std::optional<QUrl> url = taskLink(m_data, m_adSource))
        LinkOpener::open(*url);
}

void TaskView::close()
{
    JVPopWindow::sharedWindow()->hide();
}

QImage TaskView::closeImageWithBackgroundColor(const QColor &)
{
    return Pictures::crossImage(Qt::white, 14, 26);
}

void TaskView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The card paints its own white background under the labels.
    painter.fillRect(rect(), Qt::white);
    // The hairline between the task and its instructions.
    painter.fillRect(QRectF(0, 87.5, width(), 0.5), kLightGrey);
}

void TaskView::mousePressEvent(QMouseEvent *event)
{
    // Taps on the card stay on the card: the window's tap-to-hide never sees them.
    event->accept();
}

void TaskView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases are accepted too, so the window never sees the second half of a tap on the card.
    event->accept();
}
