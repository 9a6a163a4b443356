/*
 * Builds a table row drawn as a rounded button with a spinner over it. startLoading and
 * stopLoading switch between a grey empty title with the spinner turning and the brand-coloured
 * title. m_loading makes the three mouse handlers swallow clicks meanwhile. layoutSubviews insets
 * the title by the layout margins and centres the spinner on it.
 */
#include "ButtonTableViewCell.h"

#include "UI/ActivityIndicator.h"
#include "UI/Label.h"

#include <QMouseEvent>

namespace {
const QColor kBrandColor(40, 32, 73);
const QColor kRowColor(239, 239, 244);
const QColor kLoadingColor(128, 128, 128);
constexpr qreal kTitleCornerRadius = 4;
constexpr int kTitleVerticalInset = 5;
} // namespace

ButtonTableViewCell::ButtonTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    QPalette palette = contentView()->palette();
    palette.setColor(QPalette::Window, kRowColor);
    contentView()->setPalette(palette);
    // Without autofill, the palette's row colour is not painted behind the content.
    contentView()->setAutoFillBackground(true);

    auto *title = new Label(contentView());
    title->setCornerRadius(kTitleCornerRadius);
    title->setBackgroundColor(kBrandColor);
    title->setAlignment(Qt::AlignCenter);
    title->setTextColor(Qt::white);
    m_titleLabel = title;

    m_actitity = new ActivityIndicator(ActivityIndicator::White, contentView());
    m_actitity->resize(m_actitity->sizeHint());
    // Visibility is handled here with show and hide instead, so the spinner stays hidden until
    // startLoading.
    m_actitity->setHidesWhenStopped(false);
    m_actitity->hide();
}

void ButtonTableViewCell::startLoading()
{
    m_loading = true;
    m_actitity->show();
    // Raised so it stays above the title label it overlaps.
    m_actitity->raise();
    m_actitity->startAnimating();
    m_titleLabel->setText(QString());
    m_titleLabel->setBackgroundColor(kLoadingColor);
}

void ButtonTableViewCell::stopLoading(const QString &title)
{
    m_actitity->stopAnimating();
    m_actitity->hide();
    m_loading = false;
    m_titleLabel->setBackgroundColor(kBrandColor);
    m_titleLabel->setText(title);
}

void ButtonTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const EdgeInsets margins = layoutMargins();
    const QRect area = contentView()->rect();
    // Example: a content view 320 wide and 44 high with 16-point side margins gives a 288 by 34
    // title at (16, 5).
    m_titleLabel->setGeometry(int(margins.left), kTitleVerticalInset,
                              area.width() - int(margins.left + margins.right),
                              area.height() - 2 * kTitleVerticalInset);
    const QRect titleFrame = m_titleLabel->geometry();
    // Centred on the title's frame rather than the whole row, so the spinner sits inside the
    // button shape.
    m_actitity->move(titleFrame.x() + (titleFrame.width() - m_actitity->width()) / 2,
                     titleFrame.y() + (titleFrame.height() - m_actitity->height()) / 2);
}

// While loading the row swallows the mouse, so a tap neither highlights nor selects it; otherwise the
// events go on to the table.
void ButtonTableViewCell::mousePressEvent(QMouseEvent *event)
{
    if (m_loading)
        event->accept();
    else
        TableViewCell::mousePressEvent(event);
}

void ButtonTableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_loading)
        event->accept();
    else
        TableViewCell::mouseReleaseEvent(event);
}

void ButtonTableViewCell::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_loading)
        event->accept();
    else
        TableViewCell::mouseDoubleClickEvent(event);
}
