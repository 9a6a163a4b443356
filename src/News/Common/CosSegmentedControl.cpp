#include "CosSegmentedControl.h"

#include "UI/Animation.h"
#include "UI/Button.h"
#include "UI/Window.h"

#include <QPainter>
#include <QPointer>

namespace {
const QColor kGreyTitle(144, 144, 144);

// A rounded rectangle in one colour.
class Pill : public QWidget
{
public:
    explicit Pill(const QColor &color) : m_color(color) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(rect(), CosSegmentedControl::kPillRadius, CosSegmentedControl::kPillRadius);
    }

private:
    QColor m_color;
};
} // namespace

CosSegmentedControl::CosSegmentedControl(const QRectF &frame, const QStringList &items,
                                         const QColor &tintColor, QWidget *parent)
    : ScrollingTabStrip(frame, items, tintColor, parent)
{
    build();
}

Button *CosSegmentedControl::getButtonWithTitle(const QString &title, const QRectF &frame, unsigned index)
{
    Button *button = ScrollingTabStrip::getButtonWithTitle(title, frame, index);
    button->setBackgroundColor(Qt::transparent);
    button->setTitleColor(kGreyTitle);
    // The selected state is not used: the selected title is white in the normal state.
    button->setTitleColor(kGreyTitle, Button::Selected);
    return button;
}

QWidget *CosSegmentedControl::makeIndicator()
{
    auto *pill = new Pill(tintColor());
    addSubview(pill, indicatorFrame(0));
    pill->lower(); // behind the titles
    return pill;
}

QRectF CosSegmentedControl::indicatorFrame(int index) const
{
    const QRectF button = buttonFrame(index);
    const QRectF label = titleLabelFrame(buttonArray().at(index));
    return QRectF(button.x() + label.x() - 10, 5, label.width() + 20, label.height() + 7);
}

void CosSegmentedControl::markSelection(int previous, int index)
{
    Button *selected = buttonArray().at(index);
    if (previous < 0) {
        selected->setTitleColor(Qt::white); // the first title, at creation
        return;
    }
    // The old title turns grey at once; the new one turns white while the pill moves to it. A title
    // that is no longer the selected one by then is left grey.
    buttonArray().at(previous)->setTitleColor(kGreyTitle);
    const QPointer<CosSegmentedControl> self = this;
    const QPointer<Button> button = selected;
    const auto paint = [self, button, index](qreal progress) {
        if (!self || !button || self->selectedIndex() != index)
            return;
        const auto channel = [progress](int from) { return int(from + (255 - from) * progress + 0.5); };
        button->setTitleColor(
            QColor(channel(kGreyTitle.red()), channel(kGreyTitle.green()), channel(kGreyTitle.blue())));
    };
    Animation::animate(
        kMarkAnimationMs, 0, Animation::EaseInOut, paint, [paint](bool) { paint(1); }, selected);
}

qreal CosSegmentedControl::neighbourWidth() const
{
    return Window::screenSize().width();
}

void CosSegmentedControl::tellDelegate(int index)
{
    if (m_delegate)
        m_delegate->onSelectedIndex(index, this);
}
