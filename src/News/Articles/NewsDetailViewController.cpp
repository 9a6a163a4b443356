/*
 * Builds the article screen. bindData turns the "aid" into the cache host's HTML5 article address.
 * viewDidLoad passes the aid to requseDataWithAid, loads that address into a new web view and sets
 * up the bottom bar, and each layout puts the web view above a bottom bar of kBottomBarHeight.
 * While the page is on screen it is its navigation controller's interactive-pop delegate:
 * viewWillAppear sets this, and viewWillDisappear clears it only if the page still holds that
 * role.
 */
#include "NewsDetailViewController.h"

#include "Common/ItemScreenLook.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "UI/NavigationController.h"
#include "UI/Storyboard.h"
#include "UI/WebView.h"

#include <QPainter>

namespace {

// Runs once during static initialisation and registers the factory under "Main" /
// "NewsDetailViewController"; the bool only holds the result of the lambda call.
[[maybe_unused]] const bool registeredNewsDetailViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("NewsDetailViewController"),
                               [] { return new NewsDetailViewController; });
    return true;
}();

} // namespace

NewsDetailViewController::NewsDetailViewController(QObject *parent)
    : ItemPageViewController(kPageName, LaterComments::Keep, parent)
{}

NewsDetailViewController::~NewsDetailViewController() = default;

QPixmap NewsDetailViewController::closeImageWithBackgroundColor(const QColor &color, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels and then given the ratio back, so the drawing below
    // works in 40 x 40 logical points: at ratio 2 the pixmap holds 80 x 80 pixels.
    QPixmap image(QSize(40, 40) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // The two diagonals run from 14 to 26 on each axis and cross at the centre (20, 20), which
    // leaves a 14-point margin on every side.
    painter.drawLine(QPointF(14, 14), QPointF(26, 26));
    painter.drawLine(QPointF(14, 26), QPointF(26, 14));
    return image;
}

void NewsDetailViewController::bindData(const QVariantMap &data)
{
    m_aid = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("aid"))));
    m_type = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("type"))));
    // The aid is percent-encoded, so an "&" or a space in it cannot break the query; an empty aid
    // leaves "aid=" with no value.
    m_urlString = Settings::host(Settings::Host::Cache) + QStringLiteral("/app/?class=html5&aid=") +
                  QString::fromLatin1(QUrl::toPercentEncoding(m_aid)) + QStringLiteral("&ver=1.7&appid=9");
}

void NewsDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The push presenter's close button stays; otherwise a back button pops the page.
    ItemScreenLook::setUp(this, &NewsDetailViewController::pop);
    requseDataWithAid(m_aid);
    setupNormalNewsView();
    setupBottomBar();
    // Called once directly, so the web view and the bar have frames before the first layout pass.
    viewDidLayoutSubviews();
}

void NewsDetailViewController::viewDidLayoutSubviews()
{
    const QSize size = view()->size();
    // Clamped at zero: a view shorter than the bar gives the web view no height instead of a
    // negative one. A 600-high view leaves 600 - kBottomBarHeight for the page.
    const int webHeight = std::max(0, size.height() - kBottomBarHeight);
    if (WebView *web = newsWebView())
        web->setGeometry(0, 0, size.width(), webHeight);
    layoutBottomBar(webHeight);
}

void NewsDetailViewController::setupNormalNewsView()
{
    makeNewsWebView(view())->load(QUrl(m_urlString));
}

void NewsDetailViewController::viewWillAppear(bool animated)
{
    if (NavigationController *nav = navigationController())
        nav->setInteractivePopGestureDelegate(this);
    ItemPageViewController::viewWillAppear(animated);
}

void NewsDetailViewController::viewWillDisappear(bool animated)
{
    ItemPageViewController::viewWillDisappear(animated);
    NavigationController *nav = navigationController();
    // Cleared only when this page is still the delegate, so a page pushed on top that made itself
    // the delegate keeps that role.
    if (nav && nav->interactivePopGestureDelegate() == this)
        nav->setInteractivePopGestureDelegate(nullptr);
}

void NewsDetailViewController::dismissViewController()
{
    if (NavigationController *nav = navigationController())
        nav->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

bool NewsDetailViewController::isRootViewController() const
{
    const NavigationController *nav = navigationController();
    // True only while this page is the bottom of a navigation stack. A page outside any navigation
    // controller gives false, so its pop gesture may begin.
    return nav && !nav->viewControllers().isEmpty() && nav->viewControllers().first() == this;
}

bool NewsDetailViewController::gestureRecognizerShouldBegin()
{
    return !isRootViewController();
}

bool NewsDetailViewController::shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureKind)
{
    return true;
}

bool NewsDetailViewController::shouldBeRequiredToFailByGestureRecognizer(GestureKind other)
{
    return other == GestureKind::ScreenEdgePan;
}
