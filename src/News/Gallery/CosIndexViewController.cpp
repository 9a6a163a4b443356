/*
 * Asks the API service for the cosplay sections and turns the answer into tabbed list pages.
 * acceptsResponseObject and bindResponseObject both read the first element of the answer array and
 * its "key" array. Up to kPageCount section dictionaries are kept in m_cosListDataArray.
 * makePageViewControllers then makes one CosListViewController per section, binds it with the
 * section's "value" and this screen's navigation controller, and hands the pages and titles to the
 * tab strip. Layout keeps the strip in the top band and the pages below it.
 */
#include "CosIndexViewController.h"

#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "UI/BarButtonItem.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/PageViewController.h"
#include "UI/Storyboard.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString kCosDataError = QStringLiteral("数据错误");
constexpr double kCosDataErrorSeconds = 1.0;
const QColor kCosBrand(40, 32, 73);
const QColor kStripBackground(240, 240, 240);
const QColor kCosBackground(246, 246, 246);

// Runs at static initialization, so Storyboard::instantiate can build this screen by the name
// "CosIndexViewController" in storyboard "Main".
[[maybe_unused]] const bool registeredCosIndexViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("CosIndexViewController"),
                               [] { return new CosIndexViewController; });
    return true;
}();
} // namespace

CosIndexViewController::CosIndexViewController(QObject *parent) : HTTPViewController(parent)
{
    // The request goes to the API host followed by kSectionsUrlPath.
    setURLString(Settings::host(Settings::Host::Api) + kSectionsUrlPath);

    auto *title = new Label(QStringLiteral("枫果"));
    title->resize(200, 30);
    title->setTextColor(Qt::white);
    title->setFontSize(22, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    navigationItem()->setTitleView(title);
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
}

CosIndexViewController::~CosIndexViewController() = default;

QRect CosIndexViewController::pageFrame()
{
    const QRect bounds = view()->rect();
    // Pages fill the view below the strip; qMax keeps the height at zero for a view shorter than
    // the strip, e.g. a 30-high view gives a 0-high page.
    return QRect(0, kStripHeight, bounds.width(), qMax(0, bounds.height() - kStripHeight));
}

void CosIndexViewController::viewDidLoad()
{
    HTTPViewController::viewDidLoad();
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Window, kCosBackground);
    view()->setPalette(palette);
    view()->setAutoFillBackground(true);
}

void CosIndexViewController::viewWillAppear(bool animated)
{
    if (NavigationController *navigation = navigationController()) {
        QWidget *navView = navigation->view();
        QPalette palette = navView->palette();
        palette.setColor(QPalette::Window, kCosBrand);
        navView->setPalette(palette);
        navView->setAutoFillBackground(true);
        navigation->setNavigationBarHidden(false, false);
    }
    BarStyle::makeNavigationBarDark(this);
    HTTPViewController::viewWillAppear(animated);
}

void CosIndexViewController::viewDidLayoutSubviews()
{
    if (PageViewController *pages = cosPageViewController())
        pages->view()->setGeometry(pageFrame());
    if (JVSegmentedControl *strip = segmentedControl())
        strip->setGeometry(0, 0, view()->width(), kStripHeight);
}

bool CosIndexViewController::acceptsResponseObject(const QJsonValue &responseObject) const
{
    // A non-array or empty answer gives an undefined first element, whose empty object has no
    // "key", so the check is false without any index error.
    return responseObject.toArray().at(0).toObject().value(QStringLiteral("key")).isArray();
}

void CosIndexViewController::bindResponseObject(const QJsonValue &responseObject)
{
    const QJsonValue first = responseObject.toArray().at(0);
    const QJsonValue sections = first.toObject().value(QStringLiteral("key"));
    // Only the section entries that are dictionaries make pages; an answer with none is bad data.
    QVariantList entries;
    // Entries are capped at kPageCount; for sections [{…}, 5, {…}, {…}] the first and third are
    // kept.
    for (const QJsonValue &entry : sections.toArray())
        if (entry.isObject() && entries.size() < kPageCount)
            entries.append(entry.toObject().toVariantMap());
    // entries is built before this check, but a wrong shape only yields empty arrays there, so the
    // loop is harmless either way.
    if (!responseObject.isArray() || !first.isObject() || !sections.isArray() || entries.isEmpty()) {
        Feedback::showMessageHUD(this, kCosDataError, kCosDataErrorSeconds);
        return;
    }
    // A later good answer does not replace the pages or the stored sections, and it also leaves
    // the fetch flag as it is.
    if (!cosListViewControllerArray().isEmpty())
        return; // the pages are built once
    m_cosListDataArray = entries;
    makePageViewControllers();
    // The fetch flag is cleared only after pages are built, so a failed answer leaves it set.
    setNeedFetchData(false);
}

void CosIndexViewController::makePageViewControllers()
{
    QList<ViewController *> pages;
    QStringList titles;
    // Wrapped as a QObject pointer so each list page can qobject_cast it back to
    // NavigationController.
    const QVariant navigation = QVariant::fromValue<QObject *>(navigationController());
    for (const QVariant &entry : std::as_const(m_cosListDataArray)) {
        const QVariantMap section = entry.toMap();
        titles << Json::string(QJsonValue::fromVariant(section.value(QStringLiteral("key"))));
        ViewController *page =
            Storyboard::instantiate(QStringLiteral("cos"), QStringLiteral("CosListViewController"));
        if (!page)
            continue;
        page->bindData({{QStringLiteral("url"), section.value(QStringLiteral("value"))},
                        {QStringLiteral("cosNavigationController"), navigation}});
        pages << page;
    }

    // The page view comes with the first pages.
    if (!hasTabbedPages()) {
        // The strip and page view are made only on the first call; later calls just replace the
        // pages and titles.
        setUpTabbedPages(this, {kStripHeight, kCosBrand, kStripBackground, kCosBrand});
        attachPages(pageFrame());
    }
    setTabPages(pages, titles);
}
