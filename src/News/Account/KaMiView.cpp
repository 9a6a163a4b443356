/*
 * Builds a fixed-size white card with a title, card number and password rows, a copy button and a
 * close button. bindData() fills the rows from the order's "Text". Both buttons hide the shared
 * pop window. The close picture is made on the first bindData(). The copy button is enabled only
 * while there is a number or a password to copy.
 */
#include "KaMiView.h"

#include "Common/JVPopWindow.h"
#include "Common/UIAlertView+BlockExtensions.h"
#include "Common/UIImage+Additional.h"

#include "Foundation/Json.h"
#include "Services/Pasteboard.h"
#include "Services/Services.h"
#include "UI/Button.h"
#include "UI/Label.h"

#include <QGuiApplication>
#include <QJsonValue>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Each label sits 20 pt in from both sides of the card and is 24 pt tall; the value labels are
// then moved to x 62 so they follow their captions.
Label *makeLabel(QWidget *parent, const QString &text, int y, const QColor &color)
{
    auto *label = new Label(text, parent);
    label->setGeometry(20, y, KaMiView::kWidth - 40, 24);
    label->setFontSize(15);
    label->setTextColor(color);
    return label;
}
} // namespace

KaMiView::KaMiView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KaMiView"));
    resize(kWidth, kHeight);
    auto *title = makeLabel(this, QStringLiteral("卡密信息"), 16, QColor(21, 21, 21));
    title->setFontSize(17, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    makeLabel(this, QStringLiteral("卡号:"), 52, QColor(96, 96, 96));
    m_kahaoLabel = makeLabel(this, QString(), 52, QColor(21, 21, 21));
    m_kahaoLabel->setGeometry(62, 52, kWidth - 82, 24);
    m_kahaoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    makeLabel(this, QStringLiteral("密码:"), 84, QColor(96, 96, 96));
    m_kamiLabel = makeLabel(this, QString(), 84, QColor(21, 21, 21));
    m_kamiLabel->setGeometry(62, 84, kWidth - 82, 24);

    m_fuzhiBtn = new Button(Button::Custom, this);
    m_fuzhiBtn->setGeometry(20, 128, kWidth - 40, 40);
    m_fuzhiBtn->setTitle(QStringLiteral("复制"));
    m_fuzhiBtn->setTitleColor(Qt::white);
    m_fuzhiBtn->setBackgroundColor(QColor(255, 60, 0));
    m_fuzhiBtn->setBackgroundColor(QColor(kDisabledButtonColor), Button::Disabled);
    m_fuzhiBtn->setCornerRadius(4);
    m_fuzhiBtn->setHandler([this] { fuzhiAction(); });

    m_closeBtn = new Button(Button::Custom, this);
    m_closeBtn->setGeometry(kWidth - 40, 0, 40, 40);
    m_closeBtn->setHandler([this] { closeAction(); });
}

void KaMiView::bindData(const QVariantMap &data)
{
    // Drawn only once; later binds of the same card reuse the image.
    if (m_closeImage.isNull()) {
        m_closeImage = closeImageWithBackgroundColor(Qt::black);
        m_closeBtn->setBackgroundImage(QIcon(QPixmap::fromImage(m_closeImage)));
    }
    // A "Text" of "123,abc" gives number "123" and password "abc". "123" alone or "1,2,3" keeps
    // the previous values, which start out empty.
    const QStringList parts =
        Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("Text")))).split(QLatin1Char(','));
    if (parts.size() == 2) {
        m_kahao = parts.at(0);
        m_mima = parts.at(1);
    }
    m_kahaoLabel->setText(m_kahao);
    m_kamiLabel->setText(m_mima);
    m_fuzhiBtn->setEnabled(!m_kahao.isEmpty() || !m_mima.isEmpty());
}

void KaMiView::fuzhiAction()
{
    // Also guards a direct call, since the disabled state only stops taps.
    if (m_kahao.isEmpty() && m_mima.isEmpty())
        return;
    Services::pasteboard()->setSecretString(QStringLiteral("卡号: %1  密码: %2").arg(m_kahao, m_mima));
    // The card is hidden before the confirmation alert appears.
    JVPopWindow::sharedWindow()->hide();
    Alert::initWithTitle(QStringLiteral("复制成功"), QString(), {}, QStringLiteral("确定"))->show();
}

void KaMiView::closeAction()
{
    JVPopWindow::sharedWindow()->hide();
}

QImage KaMiView::closeImageWithBackgroundColor(const QColor &color)
{
    return Pictures::crossImage(color, 12, 28);
}

void KaMiView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Fills the whole card in white with 6 pt rounded corners; the children paint themselves on
    // top.
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, Qt::white);
}

void KaMiView::mousePressEvent(QMouseEvent *event)
{
    // Taps on the card stay on the card: the window's tap-to-hide never sees them.
    event->accept();
}

// The release is taken too, so neither half of a tap on the card reaches the window.
void KaMiView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
