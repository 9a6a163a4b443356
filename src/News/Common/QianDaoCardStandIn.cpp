/*
 * Builds a fixed 270 by 150 white card from a map with optional "title" and "subtitle" strings,
 * placed by absolute geometry, plus a button whose handler hides the shared LOLWindow. title() and
 * subtitle() find the labels again by object name, so they read back what the card shows.
 */
#include "QianDaoCardStandIn.h"

#include "LOLWindow.h"

#include "UI/Button.h"
#include "UI/Label.h"

#include <QPalette>

namespace {
constexpr int kWidth = 270;
constexpr int kHeight = 150;

Label *makeLabel(QWidget *parent, const QVariant &text, int pixelSize, const QColor &color)
{
    auto *label = new Label(parent);
    // A missing key or a value that is not a string gives an empty label instead of a converted
    // value.
    label->setText(text.typeId() == QMetaType::QString ? text.toString() : QString());
    label->setFontSize(pixelSize);
    label->setTextColor(color);
    label->setAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    return label;
}
} // namespace

QianDaoCardStandIn::QianDaoCardStandIn(const QVariantMap &data, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QianDaoSuccessAlertView"));
    resize(kWidth, kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    Label *title = makeLabel(this, data.value(QStringLiteral("title")), 16, QColor(40, 32, 73));
    title->setObjectName(QStringLiteral("title"));
    // Each label is inset 15 on both sides, so it is 240 wide.
    title->setGeometry(15, 15, kWidth - 30, 48);
    Label *subtitle = makeLabel(this, data.value(QStringLiteral("subtitle")), 14, QColor(120, 120, 120));
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setGeometry(15, 66, kWidth - 30, 24);
    auto *close = new Button(Button::Custom, this);
    close->setTitle(QStringLiteral("确定"));
    close->setBackgroundColor(QColor(255, 127, 0));
    close->setCornerRadius(4);
    // The button is inset 60 on each side, so it is 150 wide; its top is 50 above the card's
    // bottom, at y 100, which leaves 14 below it.
    close->setGeometry(60, kHeight - 50, kWidth - 120, 36);
    close->setHandler([] { LOLWindow::sharedWindow()->hide(); });
}

QString QianDaoCardStandIn::title() const
{
    const auto *label = findChild<Label *>(QStringLiteral("title"));
    return label ? label->text() : QString();
}

QString QianDaoCardStandIn::subtitle() const
{
    const auto *label = findChild<Label *>(QStringLiteral("subtitle"));
    return label ? label->text() : QString();
}
