/*
 * Builds the first-run guide as a paging scroll view. The constructor lays the pages side by side,
 * each a filled background with a tab icon, then puts the done button on the last page and sends
 * both its tap and Esc to onDoneButtonPressed(). That handler records the application version
 * under "APPGuide", flushes the defaults, then hides the guide and schedules its deletion, so
 * nothing should use the view after it runs.
 */
#include "WelcomeView.h"

#include "Foundation/UserDefaults.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/KeyCommands.h"
#include "UI/Window.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPalette>

#include <algorithm>
#include <iterator>

namespace {
const QColor kPageColour(40, 32, 73);
// Pages take their icon by page index modulo the three entries, so a fourth page would reuse the
// first icon.
const char *const kPageIcons[] = {":/tabs/news_selected.svg", ":/tabs/gallery_selected.svg",
                                  ":/tabs/shop_selected.svg"};
constexpr int kIconSide = 120;
} // namespace

WelcomeView::WelcomeView(const QRect &frame, QWidget *parent) : ScrollView(parent)
{
    setGeometry(frame);
    setPagingEnabled(true);
    setBounces(false);
    // Never fewer than one page: the done button lies on the last page and must be reachable.
    m_pageCount = std::max(1, kPageCount);
    const int w = frame.width();
    const int h = frame.height();
    const int screenWidth = Window::screenSize().width();
    // The content is as wide as all pages together: three pages on a 320-wide frame give 960 by
    // the frame's height.
    setContentSize(QSizeF(m_pageCount * w, h));

    for (int page = 0; page < m_pageCount; ++page) {
        auto *background = new QWidget;
        QPalette palette = background->palette();
        palette.setColor(QPalette::Window, kPageColour);
        background->setPalette(palette);
        background->setAutoFillBackground(true);
        addSubview(background, QRectF(page * w, 0, w, h));
        auto *icon = new ImageView(background);
        icon->setContentMode(ImageView::ScaleAspectFit);
        icon->setImage(QIcon(QString::fromLatin1(kPageIcons[page % std::size(kPageIcons)]))
                           .pixmap(QSize(kIconSide, kIconSide)));
        // The icon is centred horizontally, with its centre at a third of the height: on a 320×480
        // frame its top left is at (100, 100).
        icon->setGeometry((w - kIconSide) / 2, h / 3 - kIconSide / 2, kIconSide, kIconSide);
    }

    m_doneButton = new Button(Button::Custom);
    m_doneButton->setObjectName(QStringLiteral("WelcomeDoneButton"));
    m_doneButton->setTitle(QStringLiteral("立即体验"));
    m_doneButton->setBackgroundColor(QColor(255, 127, 0));
    m_doneButton->setCornerRadius(6);
    // Position and height scale with the screen width against a 320-pt base: on a 375-wide screen
    // taller than 480 the top is 470×375/320 ≈ 550.8 and the height ≈ 58.6.
    const qreal y = (Window::screenSize().height() > 480 ? 470.0 : 392.0) * screenWidth / 320.0;
    const qreal height = 50.0 * screenWidth / 320.0;
    // Kept inside the view on short screens, so the button is never out of reach.
    addSubview(m_doneButton, QRectF((m_pageCount - 1) * w + 100, std::min(y, h - height), w - 200, height));
    m_doneButton->setHandler([this] { onDoneButtonPressed(); });
    // Esc closes the guide as its button does.
    KeyCommands::setEscapeAction(this, [this] { onDoneButtonPressed(); });
}

void WelcomeView::onDoneButtonPressed()
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setValue(QStringLiteral("APPGuide"), QCoreApplication::applicationVersion());
    // The defaults are written out at once rather than left to a later save.
    defaults.synchronize();
    hide();
    // Deletion is deferred to the event loop, so the button handler or key command that called
    // this returns before the view and its button go away.
    deleteLater();
}
