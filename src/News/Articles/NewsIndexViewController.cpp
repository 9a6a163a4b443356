/*
 * Shows the news index: a title, a search button and a tabbed page view with one page per channel.
 * The constructor points the HTTP base at the cache host's channel list. bindResponseObject splits
 * that list into fixed channels (state 2), the stored or default subscriptions and the rest, then
 * builds the pages and lays the TagsEditView strip over the index's own. When the editor hides
 * with a changed subscription list or selection, tagsEditViewDidHide rebuilds the pages from the
 * editor's lists. m_currentIndex tracks the page on show and is the selection handed to the
 * editor.
 */
#include "NewsIndexViewController.h"

#include "Articles/NewsListViewController.h"
#include "Common/NewsRouter.h"
#include "Common/PlaceholderViewController.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/DebugLog.h"
#include "Foundation/Json.h"
#include "Foundation/Settings.h"
#include "Foundation/UserDefaults.h"
#include "Network/WebAddress.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/PageViewController.h"
#include "UI/Storyboard.h"
#include "UI/TableViewController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

namespace {
// Sent as the "appver" parameter of the channel-list request.
const QString kAppVersion = QStringLiteral("2.1");
const QString kDataError = QStringLiteral("数据错误");
constexpr double kDataErrorSeconds = 1.0;
const QString kColumnChannel = QStringLiteral("专栏");
const QColor kBackground(246, 246, 246);
const TabbedPages::StripLook kStripLook{NewsIndexViewController::kStripHeight, QColor(255, 168, 0),
                                        QColor(28, 24, 49), QColor()};

[[maybe_unused]] const bool registeredNewsIndexViewController = [] {
    Storyboard::registerScreen("Main", "NewsIndexViewController", [] { return new NewsIndexViewController; });
    return true;
}();
} // namespace

NewsIndexViewController::NewsIndexViewController(QObject *parent) : HTTPViewController(parent)
{
    setUpTabbedPages(this, kStripLook);
    setURLString(Settings::host(Settings::Host::Cache) + QStringLiteral("/app/?class=indextitle"));
    parameters().insert(QStringLiteral("appver"), kAppVersion);

    auto *title = new Label(QStringLiteral("资讯"));
    title->resize(200, 30);
    title->setTextColor(Qt::white);
    title->setFontSize(20, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    navigationItem()->setTitleView(title);
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    // A fixed-size button: a scalable picture has no size of its own to give a bar item.
    auto *search = new Button(Button::Custom);
    search->resize(24, 24);
    search->setImage(QIcon(QStringLiteral(":/news/nav_search.svg")));
    search->setObjectName(QStringLiteral("nav_search"));
    search->setHandler([this] { showNewsSearchViewController(); });
    navigationItem()->setRightBarButtonItem(new BarButtonItem(search, this));
}

NewsIndexViewController::~NewsIndexViewController() = default;

QRect NewsIndexViewController::pageFrame()
{
    const QRect bounds = view()->rect();
    // Once the editor exists, its bar replaces the index's strip, so pages start below
    // TagsEditView::kBarHeight instead of kStripHeight; the height never goes below zero.
    const int strip = m_tagsEditView ? TagsEditView::kBarHeight : kStripHeight;
    return QRect(0, strip, bounds.width(), qMax(0, bounds.height() - strip));
}

void NewsIndexViewController::viewDidLoad()
{
    HTTPViewController::viewDidLoad();
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Window, kBackground);
    view()->setPalette(palette);
    view()->setAutoFillBackground(true);
    // Before any answer there is no editor yet, so this first frame starts below kStripHeight.
    attachPages(pageFrame());
}

void NewsIndexViewController::viewWillAppear(bool animated)
{
    HTTPViewController::viewWillAppear(animated);
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    BarStyle::makeNavigationBarDark(this);
    if (Analytics *analytics = Services::analytics())
        analytics->beginLogPageView(kPageName);
}

void NewsIndexViewController::viewWillDisappear(bool animated)
{
    HTTPViewController::viewWillDisappear(animated);
    if (Analytics *analytics = Services::analytics())
        analytics->endLogPageView(kPageName);
}

void NewsIndexViewController::retry()
{
    // Removes the retry cover, then fetches the channel list again.
    ScreenCover::hideEmptyView(this);
    fetchData();
}

void NewsIndexViewController::bindResponseObject(const QJsonValue &responseObject)
{
    if (!responseObject.isObject()) {
        // The tab is not left blank: the retry view stays when the message has gone.
        ScreenCover::showEmptyWithAction(this, &NewsIndexViewController::retry);
        Feedback::showMessageHUD(this, kDataError, kDataErrorSeconds);
        return;
    }
    // The pages are the reader's channels: the fixed ones, then the subscriptions, which the channel
    // strip's editor changes.
    setTagsResponseObject(responseObject);
    // Order matters: makePageV builds from m_newsListDataArray, which this call fills.
    makeNewsListDataArrayWithResponseObject(responseObject);
    makePageV();
    if (tabPages().isEmpty()) {
        // Nothing to page through: offer to load again, and load again on the next appearance.
        DebugLog::line(QStringLiteral("NewsIndexViewController: the channel list holds no channel"));
        ScreenCover::showEmptyWithAction(this, &NewsIndexViewController::retry);
        return;
    }
    ScreenCover::hideEmptyView(this);
    makeTagsEditView();
    // Set only on success; on either failure path the flag is left as it was.
    setNeedFetchData(false);
}

bool NewsIndexViewController::acceptsResponseObject(const QJsonValue &responseObject) const
{
    // Both checks must pass: an answer without an object "data" holding an array "list" is
    // rejected before any entry is read.
    const QJsonValue data = responseObject.toObject().value(QStringLiteral("data"));
    const QJsonValue list = data.toObject().value(QStringLiteral("list"));
    if (!data.isObject() || !list.isArray())
        return false;
    // The entries the bind reads, each made a variant only until one can have a page: a list of tens
    // of thousands of channels is not converted as a whole on the main thread.
    const QJsonArray entries = list.toArray();
    // Reads no further than the bind does (kMaximumChannels), so acceptance cannot rest on an
    // entry the bind would drop.
    const qsizetype read = std::min<qsizetype>(entries.size(), kMaximumChannels);
    for (qsizetype i = 0; i < read; ++i) {
        const QJsonValue entry = entries.at(i);
        // Stops at the first entry that can have a page: in a list of five where only the third
        // qualifies, three entries are converted and the result is true.
        if (entry.isObject() && hasPage(entry.toObject().toVariantMap()))
            return true;
    }
    return false;
}

bool NewsIndexViewController::hasPage(const QVariant &entry)
{
    const QVariantMap map = entry.toMap();
    const QVariant key = map.value(QStringLiteral("key"));
    const QVariant value = map.value(QStringLiteral("value"));
    // Both fields must be non-empty strings; a number or a missing value means no page.
    if (key.typeId() != QMetaType::QString || value.typeId() != QMetaType::QString ||
        key.toString().isEmpty() || value.toString().isEmpty())
        return false;
    // The column channel needs no web address. Every other key needs a value that escapedValue
    // accepts.
    return key.toString() == kColumnChannel || !escapedValue(value.toString()).isEmpty();
}

QString NewsIndexViewController::escapedValue(const QString &value)
{
    // Surrounding spaces are dropped and the text is parsed tolerantly. Anything WebAddress
    // rejects gives an empty string, which hasPage reads as "no page".
    const QUrl url(value.trimmed(), QUrl::TolerantMode);
    if (!WebAddress::isWebAddress(url))
        return {};
    // Fully encoded, so an inner space comes out as %20.
    return url.toString(QUrl::FullyEncoded);
}

void NewsIndexViewController::makePageV(int shown)
{
    QList<ViewController *> pages;
    QStringList titles;
    // The navigation controller is handed to each page as a QObject variant; it is null while the
    // index is outside one.
    const QVariant navigation = QVariant::fromValue<QObject *>(navigationController());
    for (int i = 0; i < m_newsListDataArray.size(); ++i) {
        const QVariant &entry = m_newsListDataArray.at(i);
        // Entries are checked again here because the editor's lists also reach this loop through
        // tagsEditViewDidHide.
        if (entry.typeId() != QMetaType::QVariantMap || !hasPage(entry))
            continue;
        const QString key = entry.toMap().value(QStringLiteral("key")).toString();
        const QString url = escapedValue(entry.toMap().value(QStringLiteral("value")).toString());
        ViewController *page = nullptr;
        if (key == kColumnChannel) {
            // The column page comes from the "Common" storyboard when that screen is registered;
            // otherwise a placeholder titled with the key stands in.
            page = Storyboard::contains(QStringLiteral("Common"),
                                        QStringLiteral("ColumnListTableViewController"))
                       ? Storyboard::instantiate(QStringLiteral("Common"),
                                                 QStringLiteral("ColumnListTableViewController"))
                       : new PlaceholderViewController(key);
            page->bindData({{QStringLiteral("key"), key},
                            {QStringLiteral("url"), url},
                            {QStringLiteral("navigationController"), navigation}});
        } else {
            page = new NewsListViewController;
            // "index" is the key's position in the answer's list. A key that comes only from
            // stored subscriptions gets -1.
            page->bindData({{QStringLiteral("index"), m_answerPositions.value(key, -1)},
                            {QStringLiteral("key"), key},
                            {QStringLiteral("url"), url},
                            {QStringLiteral("navigationController"), navigation}});
        }
        pages << page;
        titles << key;
    }
    // A requested page outside 1 .. pages.size() - 1 falls back to the first page: asking for 5
    // with three pages shows page 0.
    m_currentIndex = shown > 0 && shown < pages.size() ? shown : 0;
    setTabPages(pages, titles, m_currentIndex);
    // The frame is set after the pages are in place and follows whether the editor is present.
    newsPageViewController()->view()->setGeometry(pageFrame());
}

void NewsIndexViewController::tabPageChosen(int index)
{
    // Updated as soon as a page is chosen; the editor's selection waits until the page settles.
    m_currentIndex = index;
}

void NewsIndexViewController::tabPageSettled(int index)
{
    m_currentIndex = index;
    if (m_tagsEditView)
        m_tagsEditView->setSelectedIndex(index);
}

void NewsIndexViewController::showNewsSearchViewController()
{
    NewsRouter::pushScreen(navigationController(), QStringLiteral("Main"),
                           QStringLiteral("NewsKeywordsViewController"), true);
}

// --- Channel editor path ---------------------------------------------------------------------------

void NewsIndexViewController::makeNewsListDataArrayWithResponseObject(const QJsonValue &answer)
{
    if (!answer.isObject())
        return;
    const QJsonArray list =
        answer.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("list")).toArray();
    QVariantList listed;
    // Entries past kMaximumChannels are ignored, matching acceptsResponseObject.
    const qsizetype read = std::min<qsizetype>(list.size(), kMaximumChannels);
    listed.reserve(read);
    m_answerPositions.clear();
    for (qsizetype i = 0; i < read; ++i) {
        listed << list.at(i).toVariant();
        // A key listed twice gets its page from the first entry that can have one, so that is the
        // position kept.
        const QJsonValue key = list.at(i).toObject().value(QStringLiteral("key"));
        // Only the first entry for a key that can have a page is recorded: "体育" listed at 2
        // without a value and at 5 with a web address is recorded as 5.
        if (key.isString() && !m_answerPositions.contains(key.toString()) && hasPage(listed.last()))
            m_answerPositions.insert(key.toString(), int(i));
    }
    const QVariantList entries = TagsEditView::cleanEntries(listed);
    m_uneditTags.clear();
    m_otherTags.clear();
    QVariantList subscribedByDefault;
    for (const QVariant &entry : entries) {
        // A channel that can have no page is not offered: the strip and the pages stay one to one.
        if (!hasPage(entry))
            continue;
        // A state of 2 marks a fixed channel and 1 a default subscription; any other state leaves
        // the channel on offer only.
        const qint64 state =
            Json::integer(QJsonValue::fromVariant(entry.toMap().value(QStringLiteral("state"))));
        if (state == 2) {
            m_uneditTags << entry;
            continue;
        }
        m_otherTags << entry;
        if (state == 1)
            subscribedByDefault << entry;
    }
    UserDefaults &defaults = UserDefaults::standard();
    const QString key = QStringLiteral("collectedTags");
    const bool stored = defaults.contains(key);
    m_collectedTags.clear();
    TagsEditView::limitToStrip(m_uneditTags, m_collectedTags);
    const QStringList fixedKeys = TagsEditView::keysOf(m_uneditTags);
    // Once the key exists, the stored list is used as it stands, even when it is empty. Fixed keys
    // are dropped, so no channel is both fixed and subscribed.
    for (const QVariant &entry :
         stored ? TagsEditView::cleanEntries(defaults.value(key)) : subscribedByDefault)
        if (hasPage(entry) && !fixedKeys.contains(entry.toMap().value(QStringLiteral("key")).toString()))
            m_collectedTags << entry;
    // Subscriptions that leave the news tab without a page never hide the list's own channels: the
    // reader may have removed every one while a fixed channel was listed, and this list fixes none; or
    // a first start meets a list that marks nothing fixed or subscribed. The tab then shows the
    // channels the list subscribes to, or else every channel in the order listed. Stored
    // subscriptions are kept as the reader left them until the editor changes them.
    if (m_uneditTags.isEmpty() && m_collectedTags.isEmpty())
        m_collectedTags = subscribedByDefault.isEmpty() ? m_otherTags : subscribedByDefault;
    TagsEditView::limitToStrip(m_uneditTags, m_collectedTags);
    // An empty default is not stored: a list that came without channels would otherwise leave the
    // reader without subscriptions for good.
    if (!stored && !m_collectedTags.isEmpty()) {
        // Written only on the first start; later runs read the reader's list and never overwrite
        // it here.
        defaults.setValue(key, m_collectedTags);
        defaults.synchronize();
    }
    // Pages follow the strip: fixed channels first, then subscriptions in their order.
    m_newsListDataArray = m_uneditTags + m_collectedTags;
}

void NewsIndexViewController::makeTagsEditView()
{
    // The editor is made once and reused for every later answer.
    if (!m_tagsEditView) {
        m_tagsEditView = new TagsEditView;
        m_tagsEditView->setDelegate(this);
    }
    // A version of 0 is sent when the answer has no "new" field.
    qint64 version = 0;
    const QJsonValue data = m_tagsResponseObject.toObject().value(QStringLiteral("data"));
    if (m_tagsResponseObject.isObject() && data.isObject() && data.toObject().contains(QStringLiteral("new")))
        version = Json::integer(data.toObject().value(QStringLiteral("new")));
    // The hide handler is held by the editor; the QPointer turns null if this controller is
    // destroyed first, and the call is then skipped.
    const QPointer<NewsIndexViewController> guard = this;
    m_tagsEditView->bindData({{QStringLiteral("tagsVersion"), version},
                              {QStringLiteral("uneditTags"), m_uneditTags},
                              {QStringLiteral("collectedTags"), m_collectedTags},
                              {QStringLiteral("otherTags"), m_otherTags},
                              {QStringLiteral("hideTapHandler"),
                               QVariant::fromValue(TagsEditView::HideHandler([guard](TagsEditView *editor) {
                                   if (guard)
                                       guard->tagsEditViewDidHide(editor);
                               }))}});
    // The editor is parented and placed at the top-left only once.
    if (!m_tagsEditView->parentWidget()) {
        m_tagsEditView->setParent(view());
        m_tagsEditView->move(0, 0);
        m_tagsEditView->show();
    }
    // The editor's strip takes the place of the index's own.
    if (JVSegmentedControl *strip = segmentedControl())
        strip->hide();
    newsPageViewController()->view()->setGeometry(pageFrame());
    // The editor is shown the page already on show and kept above the pages.
    m_tagsEditView->setSelectedIndex(m_currentIndex);
    m_tagsEditView->raise();
}

void NewsIndexViewController::tagsEditViewDidHide(TagsEditView *editor)
{
    // Compares keys only, so a reordered or changed subscription list rebuilds the pages, while
    // identical keys with the same selection do nothing.
    if (TagsEditView::keysOf(editor->collectedTags()) == TagsEditView::keysOf(m_collectedTags) &&
        editor->currentSelectedIndex() == m_currentIndex)
        return;
    // Kept in step, so that a later close without changes rebuilds nothing.
    m_collectedTags = editor->collectedTags();
    m_newsListDataArray = editor->uneditTags() + editor->collectedTags();
    // Rebuilding may bring back the index's strip, so it is hidden again and the editor raised
    // above the new pages.
    makePageV(editor->currentSelectedIndex());
    if (JVSegmentedControl *strip = segmentedControl())
        strip->hide();
    editor->raise();
    setCurrentPageViewControllerAtIndex(editor->currentSelectedIndex());
}

void NewsIndexViewController::setCurrentPageViewControllerAtIndex(int index)
{
    // An index out of range is ignored, so m_currentIndex and the editor keep their values.
    if (index < 0 || index >= tabPages().size())
        return;
    // Switches pages without animation, in the forward direction whichever way the index moved.
    newsPageViewController()->setViewControllers({tabPages().at(index)},
                                                 PageViewController::NavigationDirection::Forward, false);
    m_currentIndex = index;
    if (m_tagsEditView)
        m_tagsEditView->setSelectedIndex(index);
}

void NewsIndexViewController::refreshListViewController()
{
    if (m_currentIndex < 0 || m_currentIndex >= tabPages().size())
        return;
    // Only table pages can scroll and refresh; a placeholder or another kind of page is left
    // alone.
    auto *page = qobject_cast<TableViewController *>(tabPages().at(m_currentIndex));
    if (!page)
        return;
    // Scrolls to the top without animation first, so the pull-to-refresh starts from the top of
    // the list.
    page->tableView()->setContentOffset(QPointF(0, 0), false);
    PullToRefresh::triggerPullToRefresh(page->tableView());
}

void NewsIndexViewController::onSelectedIndex(int index, TagsEditView *)
{
    // Forwards to the overload that takes a segmented control, with a null control, so a selection
    // in the editor runs through the same code as the strip.
    onSelectedIndex(index, static_cast<JVSegmentedControl *>(nullptr));
}
