/*
 * Runs the news search screen: one table that shows either the stored search history, plus a
 * "clear history" row, or the result rows of the current keyword. m_showKeywords picks between the
 * two lists, and setShowKeywords swaps them and reloads. startRequestData starts a search: it
 * stores the keyword, leaves history mode and calls requestData for page one. infiniteScroll then
 * fetches further pages, and bindResponseObject merges each answer into m_list. Every answer is
 * checked against m_searchEpoch, so pages of a replaced search, or pages arriving after the
 * history came back, are dropped.
 */
#include "NewsSearchViewController.h"

#include "Articles/GameHeadlineCell.h"
#include "Articles/KeywordsCell.h"
#include "Articles/ReadNewsManager.h"
#include "Common/AAAHUD.h"
#include "Common/APIClient.h"
#include "Common/HTTPTableViewController.h"
#include "Common/NewsRouter.h"
#include "Common/QXCommon.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/Settings.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/SearchBar.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QJsonArray>

namespace {
const QString kSearchPageName = QStringLiteral("资讯搜索页");
const QString kLoadFailed = QStringLiteral("加载失败,请重试");
const QString kSearchDataError = QStringLiteral("数据错误");
const QString kBlank = QStringLiteral("搜索内容不能全部为空格");
const QString kNothingFound = QStringLiteral("没有找到相关新闻");
const QString kClearHistory = QStringLiteral("清除历史记录");
const QString kDeleteAllIdentifier = QStringLiteral("deleteAllKeywords");
constexpr double kMessageSeconds = 1.0;
constexpr int kPageSize = 10;

// Registers a factory under "Main"/"NewsSearchViewController" when the program starts, so
// Storyboard can build this screen by that name.
[[maybe_unused]] const bool registeredNewsSearchViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("NewsSearchViewController"),
                               [] { return new NewsSearchViewController; });
    return true;
}();

QStringList storedKeywords()
{
    // Non-string entries of the stored history are skipped.
    QStringList keywords;
    for (const QVariant &keyword : QXCommon::getAllSearchKeywords().toList()) {
        if (keyword.typeId() == QMetaType::QString)
            keywords << keyword.toString();
    }
    return keywords;
}
} // namespace

NewsSearchViewController::NewsSearchViewController(QObject *parent)
    : TableViewController(TableView::Style::Plain, parent)
{}

void NewsSearchViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    m_URLString = Settings::host(Settings::Host::Api) + QStringLiteral("/app/?class=search");
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));
    TableView *table = tableView();
    table->setBackgroundColor(QColor(250, 250, 250));
    // A new view starts with no request parameters and no results.
    m_parameters.clear();
    m_list.clear();

    auto *searchBar = new SearchBar;
    searchBar->resize(Window::screenSize().width(), 44);
    searchBar->setPlaceholder(QStringLiteral("请输入关键字"));
    // The search bar callbacks hold a QPointer, so one that fires after the screen is gone does
    // nothing.
    QPointer<NewsSearchViewController> self(this);
    searchBar->shouldBeginEditing = [self] { return self ? self->searchBarShouldBeginEditing() : false; };
    searchBar->searchButtonClicked = [self] {
        if (self)
            self->searchBarSearchButtonClicked();
    };
    searchBar->cancelButtonClicked = [self] {
        if (self)
            self->searchBarCancelButtonClicked();
    };
    m_searchBar = searchBar;
    navigationItem()->setTitleView(searchBar);
    table->setTableFooterView(new QWidget);
    // A drag over the list puts the keyboard away.
    connect(table, &ScrollView::stateChanged, this, [this](ScrollView::State state) {
        if (state == ScrollView::State::Dragging && m_searchBar) {
            m_searchBar->setShowsCancelButton(false, true);
            m_searchBar->endEditing();
        }
    });

    // A keyword set before loading (see setKeyword) is searched at once; otherwise the field takes
    // focus for typing.
    if (!m_keyword.isEmpty())
        startRequestData(m_keyword);
    else
        searchBar->becomeFirstResponder();
}

void NewsSearchViewController::viewDidLayoutSubviews()
{
    TableViewController::viewDidLayoutSubviews();
    // Zero insets on the table here and on every cell in willDisplayCell are both applied, so
    // separators run the full row width.
    tableView()->setSeparatorInset({});
}

void NewsSearchViewController::willDisplayCell(TableView *, TableViewCell *cell, const IndexPath &)
{
    cell->setSeparatorInset({});
    cell->setLayoutMargins({});
}

void NewsSearchViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    // The light bar is set on each appearance and the dark one restored on leaving; the page-view
    // log is paired the same way.
    BarStyle::makeNavigationBarLight(this);
    Services::analytics()->beginLogPageView(kSearchPageName);
}

void NewsSearchViewController::viewWillDisappear(bool animated)
{
    TableViewController::viewWillDisappear(animated);
    BarStyle::makeNavigationBarDark(this);
    Services::analytics()->endLogPageView(kSearchPageName);
}

void NewsSearchViewController::showsInfiniteScrolling(bool show)
{
    // Before the first full page the table has no next-page control, so there is nothing to show
    // or hide.
    if (m_infiniteScrollingAdded)
        tableView()->setShowsInfiniteScrolling(show);
}

void NewsSearchViewController::setShowKeywords(bool show)
{
    // Repeated calls with the same mode do no work and do not move the epoch.
    if (show == m_showKeywords)
        return;
    m_showKeywords = show;
    if (show) {
        // Answers still on their way belong to the results the history replaces.
        ++m_searchEpoch;
        ScreenCover::hideLoadingIndicator(this);
        ScreenCover::hideEmptyView(this);
        m_list.clear();
        m_keywords = storedKeywords();
        // Any next-page spinner of the results is stopped so it does not run over the history.
        showsInfiniteScrolling(false);
        tableView()->stopInfiniteScrollingAnimation();
    } else {
        m_keywords.clear();
    }
    tableView()->reloadData();
}

void NewsSearchViewController::reloadKeywords()
{
    m_keywords = storedKeywords();
    tableView()->reloadData();
}

bool NewsSearchViewController::searchBarShouldBeginEditing()
{
    // Editing always shows the cancel button and the history; returning true lets editing go on.
    if (m_searchBar)
        m_searchBar->setShowsCancelButton(true, true);
    setShowKeywords(true);
    return true;
}

void NewsSearchViewController::searchBarSearchButtonClicked()
{
    if (!m_searchBar)
        return;
    m_searchBar->setShowsCancelButton(false, true);
    startRequestData(m_searchBar->text());
}

void NewsSearchViewController::searchBarCancelButtonClicked()
{
    if (m_searchBar) {
        m_searchBar->setText(QString());
        m_searchBar->setShowsCancelButton(false);
        m_searchBar->endEditing();
    }
    // Cancel both clears the field and leaves the screen, without animation.
    if (navigationController())
        navigationController()->popViewControllerAnimated(false);
}

void NewsSearchViewController::startRequestData(const QString &text)
{
    if (!isViewLoaded()) {
        // Loading the view searches the keyword.
        m_keyword = text;
        tableView();
        return;
    }
    // E.g. "   " is refused with a short message, and the current list and history stay as they
    // were.
    if (text.trimmed().isEmpty()) {
        if (Window *window = Window::current())
            AAAHUD::showMessageHUD(kBlank, window, kMessageSeconds);
        return;
    }
    m_list.clear();
    m_keyword = text;
    if (m_searchBar)
        m_searchBar->setText(text);
    // The keyword is removed from the history and cached again, so searching a stored keyword does
    // not keep a second copy beside the first.
    QXCommon::deleteSearchKeyword(text);
    QXCommon::cacheSearchKeyword(text);
    setShowKeywords(false);
    ScreenCover::hideEmptyView(this);
    if (m_searchBar) {
        m_searchBar->endEditing();
        m_searchBar->setShowsCancelButton(false, true);
    }
    requestData();
}

namespace {
// A page of results is a list of rows; only such an answer is kept for the offline copy.
bool isResultPage(const QJsonValue &answer)
{
    return answer.isArray();
}
} // namespace

void NewsSearchViewController::requestData()
{
    // The new epoch both identifies this request and outdates any request still running.
    const quint64 epoch = ++m_searchEpoch;
    ScreenCover::showLoadingIndicator(this);
    // Dropping "start" makes this a request for the first page.
    m_parameters.remove(QStringLiteral("start"));
    m_parameters.insert(QStringLiteral("keywords"), m_keyword);
    // A next page still running belongs to the search this one replaces.
    tableView()->stopInfiniteScrollingAnimation();
    QPointer<NewsSearchViewController> self(this);
    APIClient::sharedClient()->GET(
        m_URLString, m_parameters,
        [self, epoch](HTTPTask *, const QJsonValue &responseObject) {
            if (!self || epoch != self->m_searchEpoch)
                return;
            ScreenCover::hideLoadingIndicator(self);
            self->bindResponseObject(responseObject, true);
        },
        [self, epoch](HTTPTask *, const HTTPError &) {
            if (!self || epoch != self->m_searchEpoch)
                return;
            ScreenCover::hideLoadingIndicator(self);
            Feedback::showMessageHUD(self, kLoadFailed, kMessageSeconds);
        },
        APIClient::NoOption, isResultPage);
}

void NewsSearchViewController::infiniteScroll()
{
    // The epoch is read, not moved: a new search or the history showing again makes this page
    // stale.
    const quint64 epoch = m_searchEpoch;
    // The offset is the number of rows already held, e.g. 20 after two full pages.
    m_parameters.insert(QStringLiteral("start"), int(m_list.size()));
    m_parameters.insert(QStringLiteral("keyword"), m_keyword);
    QPointer<NewsSearchViewController> self(this);
    APIClient::sharedClient()->GET(
        m_URLString, m_parameters,
        [self, epoch](HTTPTask *, const QJsonValue &responseObject) {
            if (!self || epoch != self->m_searchEpoch)
                return;
            self->tableView()->stopInfiniteScrollingAnimation();
            self->bindResponseObject(responseObject, false);
        },
        [self, epoch](HTTPTask *, const HTTPError &) {
            if (!self || epoch != self->m_searchEpoch)
                return;
            self->tableView()->stopInfiniteScrollingAnimation();
            Feedback::showMessageHUD(self, kLoadFailed, kMessageSeconds);
        },
        APIClient::NoOption, isResultPage);
}

void NewsSearchViewController::bindResponseObject(const QJsonValue &responseObject, bool isUp)
{
    TableView *table = tableView();
    if (isUp) {
        // A first page replaces the list; a later page appends to it.
        m_list.clear();
        // The table always shows the list: a refused first page leaves it empty on screen too.
        table->reloadData();
    }
    if (!responseObject.isArray()) {
        // A non-array answer leaves the list, the mode and the paging control untouched.
        Feedback::showMessageHUD(this, kSearchDataError, kMessageSeconds);
        return;
    }
    ScreenCover::hideEmptyView(this);
    // Leaving history mode does not move the epoch, so this answer's own binding is not undone.
    setShowKeywords(false);
    const QJsonArray page = responseObject.toArray();
    HTTPTableViewController::appendRows(table, m_list, HTTPTableViewController::dictionaries(page));
    // The empty view appears only when no rows are held at all, not for an empty later page.
    if (m_list.isEmpty())
        ScreenCover::showEmptyViewWithMessage(this, kNothingFound);

    if (!isUp) {
        // Only a full page of kPageSize (10) suggests more: a later page of 10 keeps the control,
        // one of 7 hides it.
        showsInfiniteScrolling(page.size() >= kPageSize);
    } else if (page.size() >= kPageSize) {
        // The action handler is installed once and reused by every later search.
        if (!m_infiniteScrollingAdded) {
            QPointer<NewsSearchViewController> self(this);
            table->addInfiniteScrollingWithActionHandler([self] {
                if (self)
                    self->infiniteScroll();
            });
            m_infiniteScrollingAdded = true;
        }
        table->setShowsInfiniteScrolling(true);
    }
}

int NewsSearchViewController::numberOfRowsInSection(TableView *, int section)
{
    if (section != 0)
        return 0;
    if (m_showKeywords)
        return m_keywords.isEmpty() ? 0 : int(m_keywords.size()) + 1;
    return int(m_list.size());
}

TableViewCell *NewsSearchViewController::cellForRowAtIndexPath(TableView *tableView,
                                                               const IndexPath &indexPath)
{
    if (m_showKeywords) {
        if (indexPath.row < m_keywords.size()) {
            auto *cell =
                qobject_cast<KeywordsCell *>(tableView->dequeueReusableCell(QStringLiteral("KeywordsCell")));
            if (!cell)
                cell = new KeywordsCell;
            QPointer<NewsSearchViewController> self(this);
            const KeywordsCell::DeleteHandler handler = [self](KeywordsCell *) {
                if (self)
                    self->reloadKeywords();
            };
            cell->bindData({{QStringLiteral("keyword"), m_keywords.at(indexPath.row)},
                            {QStringLiteral("deleteKeywordHandler"), QVariant::fromValue(handler)}});
            return cell;
        }
        // The clear-history cell is styled only when created; its own reuse identifier keeps
        // reused ones the same.
        TableViewCell *cell = tableView->dequeueReusableCell(kDeleteAllIdentifier);
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, kDeleteAllIdentifier);
            cell->setBackgroundColor(QColor(238, 238, 238));
            cell->textLabel()->setText(kClearHistory);
            cell->textLabel()->setTextColor(QColor(40, 32, 73));
            cell->textLabel()->setFontSize(15);
            cell->textLabel()->setAlignment(Qt::AlignCenter);
        }
        return cell;
    }
    QVariantMap item = m_list.value(indexPath.row).toMap();
    // The read status goes into a copy of the item, so the cell can show the mark without changing
    // m_list.
    item.insert(QStringLiteral("read"),
                ReadNewsManager::manager()->statusOfAid(item.value(QStringLiteral("aid"))));
    auto *cell =
        qobject_cast<GameHeadlineCell *>(tableView->dequeueReusableCell(QStringLiteral("GameHeadlineCell")));
    if (!cell)
        cell = new GameHeadlineCell;
    cell->bindData(item);
    return cell;
}

qreal NewsSearchViewController::heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Keyword and clear-history rows share one height of 42.
    if (m_showKeywords)
        return 42;
    return GameHeadlineCell::heightForData(m_list.value(indexPath.row).toMap());
}

void NewsSearchViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (m_showKeywords) {
        if (indexPath.row < m_keywords.size()) {
            const QString keyword = m_keywords.at(indexPath.row);
            tableView->deselectRowAtIndexPath(indexPath, true);
            startRequestData(keyword);
            return;
        }
        // The clear row removes the whole history; the reload then leaves zero rows.
        QXCommon::deleteAllSearchKeywords();
        reloadKeywords();
        return;
    }
    // A tap on a row beyond the list, e.g. during a reload, opens nothing.
    if (indexPath.row < 0 || indexPath.row >= m_list.size())
        return;
    const QVariantMap item = m_list.at(indexPath.row).toMap();
    const QVariant aid = item.value(QStringLiteral("aid"));
    // A row without an id records nothing, so its title stays as it was.
    const QString id = NewsRouter::itemId(aid);
    if (!id.isEmpty()) {
        ReadNewsManager::manager()->addAid(aid);
        // The visible cell is marked at once; rows drawn later get the mark from
        // cellForRowAtIndexPath.
        if (auto *cell = qobject_cast<GameHeadlineCell *>(tableView->cellForRowAtIndexPath(indexPath)))
            cell->setRead(true);
        QXCommon::cacheNewsID(id);
    }
    NewsRouter::openNewsWithData(this, navigationController(), item, NewsRouter::Variant::SearchResults);
    tableView->deselectRowAtIndexPath(indexPath, true);
}
