// Every screen of the screenshot tour at the widths 320, 375 and 414, as the reader sees it: no visible
// label or button shows its text cut off where the screen gives it room, no two sibling controls lie
// over each other, no button is too small to tap, and the controls each screen is meant to show are on
// screen. Screens that cut or overlap on purpose say so in the table of allowances below. Bar titles of
// Latin letters and digits (album names, picture counters) get rows of their own at each width.
#include "TourContext.h"
#include "TourRun.h"
#include "TourStep.h"

#include "Account/ExchangeViewController.h"
#include "Account/UserInfoCell.h"
#include "Articles/NewsDetailViewController.h"
#include "Articles/NewsIndexViewController.h"
#include "Articles/NewsListViewController.h"
#include "Articles/SpecialTableViewController.h"
#include "Common/JVBannerView.h"
#include "Common/QXNavigationController.h"
#include "Common/QXTabBarViewController.h"
#include "Common/UIViewController+Additional.h"
#include "Gallery/CosDetailViewController.h"
#include "Gallery/PicBottomView.h"
#include "Gallery/PicturePageViewController.h"
#include "Gallery/VideoViewController.h"
#include "PortalFixture.h"

#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/ImageView.h"
#include "UI/Label.h"
#include "UI/NavigationBar.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/PageControl.h"
#include "UI/TextField.h"
#include "UI/WebView.h"
#include "UI/Window.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QStyle>
#include <QTest>

namespace {

constexpr int kSmallestTap = 20; // a button narrower or lower than this cannot be hit reliably
constexpr int kEdgeShare = 2;    // pixels two controls' boxes may share at their edges
const QChar kEllipsis(0x2026);

enum class Finding { Elided, Overlap, TooSmall };

// What a screen does on purpose. `what` names a widget by its object name or class; an overlap names
// the pair as "first|second" (either order).
struct Allowance
{
    QString step; // empty: every step
    Finding finding;
    QString what;
    QString why;
};

const QList<Allowance> &allowances()
{
    static const QList<Allowance> list = {
        // Rows have the lines their height gives them: longer titles and summaries end in "…".
        {{}, Finding::Elided, "TableViewCell", "rows cut long titles and summaries to their lines"},
        // The banner's title bar is one line across the picture (up to the page dots).
        {{}, Finding::Elided, "JVBannerView", "one line of title over the picture"},
        // A long caption is cut to the room above the bar's buttons (the tour's last picture has one),
        // and never runs under them: no overlap is allowed there.
        {{}, Finding::Elided, "descriptionLabel", "the caption keeps above the buttons"},
        // The comment count sits on the comment icon's upper right corner.
        {"cosplay-album", Finding::Overlap, "comment|replyCountLabel", "the count badge on its icon"},
        // While a channel is dragged it passes over the others; the open editor covers the bar with a
        // clear button that closes it.
        {"channel-editor-drag", Finding::Overlap, "collectedView|collectedView", "the dragged channel"},
        {"channel-editor-drag", Finding::Overlap, "cleanButton|NavigationBar",
         "the editor's cover over the bar"},
        {"channel-editor", Finding::Overlap, "cleanButton|NavigationBar", "the editor's cover over the bar"},
    };
    return list;
}

// A widget as the findings name it: its object name or class, and the nearest named or classed
// ancestor that is not a plain widget.
QString nameOf(const QWidget *widget)
{
    const auto own = [](const QWidget *w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    };
    QString name = own(widget);
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (w->metaObject() != &QWidget::staticMetaObject || !w->objectName().isEmpty())
            return name + QStringLiteral(" in ") + own(w);
    return name;
}

// The names a widget answers to in the allowances: its own and those of its ancestors (a label inside a
// row answers to the row's class).
QStringList namesOf(const QWidget *widget)
{
    QStringList names;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            names << w->objectName();
        for (const QMetaObject *meta = w->metaObject(); meta; meta = meta->superClass())
            names << QString::fromLatin1(meta->className());
    }
    return names;
}

bool allowed(const QString &step, Finding finding, const QWidget *first, const QWidget *second = nullptr)
{
    const QStringList a = namesOf(first);
    const QStringList b = second ? namesOf(second) : QStringList();
    for (const Allowance &allowance : allowances()) {
        if (allowance.finding != finding || (!allowance.step.isEmpty() && allowance.step != step))
            continue;
        if (!second) {
            if (a.contains(allowance.what))
                return true;
            continue;
        }
        const QStringList pair = allowance.what.split(QLatin1Char('|'));
        if (pair.size() == 2 && ((a.contains(pair.at(0)) && b.contains(pair.at(1))) ||
                                 (a.contains(pair.at(1)) && b.contains(pair.at(0)))))
            return true;
    }
    return false;
}

// The part of the widget the reader can see: its rectangle in its window, cut by every ancestor's.
// Empty for a widget scrolled out of view, behind a transparent effect or hidden.
QRect seenArea(const QWidget *widget)
{
    if (!widget->isVisible())
        return {};
    QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
            effect && effect->isEnabled() && effect->opacity() < 0.05)
            return {};
        area &= QRect(w->mapTo(widget->window(), QPoint(0, 0)), w->size());
        if (w->isWindow())
            break;
    }
    return area;
}

bool inWebView(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const WebView *>(w))
            return true;
    return false;
}

// Where a control draws in its parent: a label's text as aligned in its contents, a button, the page
// dots or a text field whole.
QRect occupied(const QWidget *widget)
{
    if (auto *label = qobject_cast<const Label *>(widget)) {
        const QString shown = label->displayedText();
        const QFontMetrics metrics(label->font());
        int width = 0;
        const QStringList lines = shown.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        const QRect contents = label->contentsRect();
        const QSize size(std::min(width, contents.width()),
                         std::min(int(lines.size()) * metrics.lineSpacing(), contents.height()));
        return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, contents)
            .translated(label->pos());
    }
    return widget->geometry();
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

bool isControl(const QWidget *widget)
{
    if (auto *label = qobject_cast<const Label *>(widget))
        return !label->text().trimmed().isEmpty();
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const PageControl *>(widget) ||
           qobject_cast<const TextField *>(widget);
}

// The findings on everything the windows show now.
QStringList findings(const QString &step)
{
    QStringList found;
    QList<QWidget *> controls;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QWidget *widget : top->findChildren<QWidget *>()) {
            if (seenArea(widget).isEmpty() || inWebView(widget) || !isControl(widget))
                continue;
            controls << widget;
            if (auto *label = qobject_cast<Label *>(widget)) {
                if (label->displayedText().endsWith(kEllipsis) && !label->text().endsWith(kEllipsis) &&
                    !allowed(step, Finding::Elided, label))
                    found << QStringLiteral("cut text: %1 \"%2\" shows \"%3\"")
                                 .arg(nameOf(label), label->text(), label->displayedText());
            }
            if (auto *button = qobject_cast<Button *>(widget)) {
                if (button->displayedTitle() != button->currentTitle() &&
                    !allowed(step, Finding::Elided, button))
                    found << QStringLiteral("cut title: %1 \"%2\" shows \"%3\"")
                                 .arg(nameOf(button), button->currentTitle(), button->displayedTitle());
                if (button->isEnabled() &&
                    (button->width() < kSmallestTap || button->height() < kSmallestTap) &&
                    !allowed(step, Finding::TooSmall, button))
                    found << QStringLiteral("too small to tap: %1 \"%2\" %3 x %4")
                                 .arg(nameOf(button), button->currentTitle())
                                 .arg(button->width())
                                 .arg(button->height());
            }
        }
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget *a = controls.at(i);
            QWidget *b = controls.at(j);
            if (a->parentWidget() != b->parentWidget())
                continue;
            // Boxes that share an edge pixel or two (rounded layouts) are not an overlap a reader sees.
            const QRect both = occupied(a) & occupied(b);
            if (both.width() > kEdgeShare && both.height() > kEdgeShare &&
                !allowed(step, Finding::Overlap, a, b))
                found << QStringLiteral("overlap: %1 %2 and %3 %4")
                             .arg(nameOf(a), rectText(occupied(a)), nameOf(b), rectText(occupied(b)));
        }
    }
    return found;
}

// --- Controls each screen is meant to show ------------------------------------------------------

ViewController *shownScreen(TourContext &tour)
{
    auto *nav = qobject_cast<NavigationController *>(tour.tabs.presentedViewController());
    if (!nav)
        nav = qobject_cast<NavigationController *>(tour.tabs.selectedViewController());
    return nav ? nav->topViewController() : nullptr;
}

using Expected = QList<std::pair<QString, QWidget *>>;

Expected expectedControls(const QString &step, TourContext &tour)
{
    ViewController *screen = shownScreen(tour);
    if (step == QLatin1String("news-index")) {
        auto *index = qobject_cast<NewsIndexViewController *>(screen);
        auto *page =
            index ? qobject_cast<NewsListViewController *>(index->newsListViewControllerArray().value(0))
                  : nullptr;
        JVBannerView *banner = page ? page->bannerView() : nullptr;
        return {{"banner title", banner ? banner->titleLabel() : nullptr},
                {"banner dots", banner ? banner->pageControl() : nullptr}};
    }
    if (step == QLatin1String("article")) {
        auto *page = qobject_cast<NewsDetailViewController *>(screen);
        return {{"bar picture", page ? page->bottomBarBackground() : nullptr},
                {"comment button", page ? page->commentButton() : nullptr},
                {"share button", page ? page->shareButton() : nullptr},
                {"count button", page ? page->replyNumberButton() : nullptr}};
    }
    if (step == QLatin1String("video-strip")) {
        auto *page = qobject_cast<VideoViewController *>(screen);
        return {{"strip", page ? page->seg() : nullptr},
                {"bar picture", page ? page->bottomBarBackground() : nullptr},
                {"video title", page ? page->videoTitleLabel() : nullptr}};
    }
    if (step == QLatin1String("cosplay-album")) {
        auto *album = qobject_cast<CosDetailViewController *>(screen);
        Expected expected;
        if (album)
            for (Button *button : {album->backButton(), album->commentButton(), album->likeButton(),
                                   album->collectButton(), album->shareButton(), album->saveImagesButton()})
                expected.append({nameOf(button), button});
        else
            expected.append({"album", nullptr});
        return expected;
    }
    if (step == QLatin1String("special")) {
        auto *special = qobject_cast<SpecialTableViewController *>(screen);
        return {{"description", special ? special->descriptionLabel() : nullptr}};
    }
    if (step == QLatin1String("qb-page")) {
        auto *page = qobject_cast<ExchangeViewController *>(screen);
        return {{"prompt", page ? page->PSLabel() : nullptr},
                {"price", page ? page->costLabel() : nullptr},
                {"balance", page ? page->pointLabel() : nullptr}};
    }
    if (step == QLatin1String("tabs-mine")) {
        UserInfoCell *header = screen ? screen->view()->findChild<UserInfoCell *>() : nullptr;
        return {{"登录/注册", header ? header->loginBtn() : nullptr}};
    }
    if (step == QLatin1String("gallery-set-first")) {
        auto *pager = qobject_cast<PicturePageViewController *>(screen);
        PicBottomView *bar = pager ? pager->bottomView() : nullptr;
        return {{"share", bar ? bar->shareButton() : nullptr},
                {"save", bar ? bar->downloadButton() : nullptr},
                {"position", bar ? bar->progressLabel() : nullptr}};
    }
    return {};
}

} // namespace

class TestScreenWidths : public QObject
{
    Q_OBJECT
private slots:
    void everyScreenAtEveryWidth_data()
    {
        QTest::addColumn<QSize>("screen");
        for (const QSize &screen : kTourScreens)
            QTest::newRow(qPrintable(QString::number(screen.width()))) << screen;
    }

    void everyScreenAtEveryWidth()
    {
        QFETCH(QSize, screen);
        PortalFixture portal;
        QVERIFY(portal.isRunning());
        portal.delayOnVirtualClock();
        QStringList problems;
        runTour(screen, portal.portal(), [&problems](const TourStep &step, TourContext &tour, Window *) {
            QApplication::processEvents();
            for (const QString &finding : findings(step.name))
                problems << step.name + QStringLiteral(": ") + finding;
            // Shown: the control and its ancestors are visible and it has a size (a control lower down a
            // scrolling page counts; the reader scrolls to it).
            for (const auto &[what, widget] : expectedControls(step.name, tour))
                if (!widget || !widget->isVisible() || widget->size().isEmpty())
                    problems << step.name + QStringLiteral(": not shown: ") + what;
            return true;
        });
        problems.removeDuplicates();
        for (const QString &problem : std::as_const(problems))
            qInfo().noquote() << problem;
        QVERIFY2(problems.isEmpty(),
                 qPrintable(QStringLiteral("%1 findings, listed above").arg(problems.size())));
    }

    // Bar titles of Latin letters and digits, whose widths fall between whole pixels (an album's name,
    // a picture counter), in the client's bar at each width: shown whole, as the walk's findings see
    // them, beside a back button and a right item as the picker's screens have them.
    void latinTitlesAndCounters_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("title");
        for (const QSize &screen : kTourScreens)
            for (const char *title : {"newsclient", "Photos", "Pictures", "2/6", "10/12", "11/11", "COS 2/6"})
                QTest::addRow("%d %s", screen.width(), title) << screen << QString::fromUtf8(title);
    }

    void latinTitlesAndCounters()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, title);
        Window window(screen);
        auto *root = new ViewController;
        root->setTitle(QStringLiteral("相册"));
        auto *navigation = new QXNavigationController(root);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        auto *top = new ViewController;
        top->setTitle(title);
        top->navigationItem()->setRightBarButtonItem(
            new BarButtonItem(QStringLiteral("取消"), BarButtonItem::Plain, {}, top));
        navigation->pushViewController(top, false);
        BarStyle::makeNavigationBarDark(top);
        QApplication::processEvents();
        Label *shown = navigation->navigationBar()->titleLabel();
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->displayedText(), title);
        const QStringList found = findings(QStringLiteral("latin-titles"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char *argv[])
{
    WebView::prepareApplication();
    QApplication app(argc, argv);
    TestScreenWidths test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screen_widths.moc"
