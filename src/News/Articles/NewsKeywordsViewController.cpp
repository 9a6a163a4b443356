/*
 * Shows a screen of hot search keywords. viewDidLoad puts a search field, covered by a button,
 * into the navigation bar, makes an empty table header and calls requestData. The answer from the
 * API host goes through bindResponseObject, which rebuilds a three-column grid of keyword buttons
 * in that header. Each button carries its position as a property offset by kFirstTag;
 * keywordButtons and keywordButtonAction read it back to order the buttons and pick the keyword.
 * The field and each keyword push a NewsSearchViewController, the keyword's with the word set, and
 * the appearance methods pair the bar style and the analytics page view.
 */
#include "NewsKeywordsViewController.h"

#include "Articles/NewsSearchViewController.h"
#include "Common/APIClient.h"
#include "Common/UIViewController+Additional.h"

#include "Foundation/Settings.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/Font.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/SearchBar.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {
const QString kPageName = QStringLiteral("资讯搜索关键词页");
// Tags start here, so keyword i has tag 1000 + i and the position is the tag minus kFirstTag; the
// title label gets no tag property, which is how keywordButtons leaves it out.
constexpr int kFirstTag = 1000;
const char *const kTagProperty = "keywordTag";

// Registers the factory for the Main storyboard's screen during static initialization; the flag
// exists only to run the lambda once.
[[maybe_unused]] const bool registeredNewsKeywordsViewController = [] {
    Storyboard::registerScreen(QStringLiteral("Main"), QStringLiteral("NewsKeywordsViewController"),
                               [] { return new NewsKeywordsViewController; });
    return true;
}();
} // namespace

NewsKeywordsViewController::NewsKeywordsViewController(QObject *parent)
    : TableViewController(TableView::Style::Plain, parent)
{}

// Takes only the header's direct children that carry the tag property, so the title label is
// skipped; findChildren gives no keyword order, hence the sort by tag. Before viewDidLoad there is
// no header, and the list is empty.
QList<Button *> NewsKeywordsViewController::keywordButtons() const
{
    QList<Button *> buttons;
    if (!m_headView)
        return buttons;
    for (Button *button : m_headView->findChildren<Button *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->property(kTagProperty).isValid())
            buttons << button;
    }
    std::sort(buttons.begin(), buttons.end(), [](Button *a, Button *b) {
        return a->property(kTagProperty).toInt() < b->property(kTagProperty).toInt();
    });
    return buttons;
}

void NewsKeywordsViewController::viewDidLoad()
{
    TableViewController::viewDidLoad();
    m_URLString = Settings::host(Settings::Host::Api) + QStringLiteral("/app2all/?");
    navigationItem()->setBackBarButtonItem(new BarButtonItem(QString(), BarButtonItem::Plain, {}));

    // The title view and the field take the screen width less 150 points, leaving room for the
    // bar's side buttons; on a 375-point screen that is 225 by 28.
    const int width = Window::screenSize().width();
    auto *titleView = new QWidget;
    titleView->resize(width - 150, 28);
    auto *searchBar = new SearchBar(titleView);
    searchBar->setGeometry(0, 0, width - 150, 28);
    searchBar->setPlaceholder(QStringLiteral("搜索感兴趣的内容"));
    searchBar->setBarTintColor(Qt::white);
    searchBar->setCornerRadius(6);
    m_searchBar = searchBar;
    // The field only opens the search screen: a button covers it.
    auto *cover = new Button(Button::Custom, titleView);
    cover->setGeometry(0, 0, width - 150, 28);
    cover->setHandler([this] { showNewsSearchViewController(); });
    navigationItem()->setTitleView(titleView);

    TableView *table = tableView();
    auto *head = new QWidget;
    // The header starts at the table's height less 64, never below zero, until bindResponseObject
    // sizes it to the grid's bottom.
    head->resize(table->width(), qMax(0, table->height() - 64));
    m_headView = head;
    table->setTableHeaderView(head);
    table->setTableFooterView(new QWidget);
    requestData();
}

void NewsKeywordsViewController::viewWillAppear(bool animated)
{
    TableViewController::viewWillAppear(animated);
    BarStyle::makeNavigationBarLight(this);
    Services::analytics()->beginLogPageView(kPageName);
}

void NewsKeywordsViewController::viewWillDisappear(bool animated)
{
    TableViewController::viewWillDisappear(animated);
    BarStyle::makeNavigationBarDark(this);
    Services::analytics()->endLogPageView(kPageName);
}

void NewsKeywordsViewController::requestData()
{
    ScreenCover::showLoadingIndicator(this);
    // The guard makes both callbacks do nothing once the screen is gone before the answer comes.
    QPointer<NewsKeywordsViewController> self(this);
    APIClient::sharedClient()->GET(
        m_URLString, {},
        [self](HTTPTask *, const QJsonValue &responseObject) {
            if (!self)
                return;
            ScreenCover::hideLoadingIndicator(self);
            self->bindResponseObject(responseObject);
        },
        [self](HTTPTask *, const HTTPError &) {
            if (self)
                ScreenCover::hideLoadingIndicator(self);
        },
        APIClient::NoOption,
        // Only the keyword list's shape is kept for the offline copy.
        [](const QJsonValue &answer) {
            return answer.toObject().value(QStringLiteral("hotkeywords")).isArray();
        });
}

void NewsKeywordsViewController::bindResponseObject(const QJsonValue &responseObject)
{
    const QJsonValue entries = responseObject.toObject().value(QStringLiteral("hotkeywords"));
    QStringList keywords;
    for (const QJsonValue &entry : entries.toArray()) {
        // A keyword that is not text cannot be shown or searched.
        if (entry.isString() && !entry.toString().trimmed().isEmpty())
            keywords << entry.toString();
    }
    // An answer without one usable keyword keeps the earlier keywords and grid; without a header
    // nothing can be built.
    if (keywords.isEmpty() || !m_headView)
        return;
    m_hotKeywords = keywords;
    // A second answer replaces the grid of the first.
    qDeleteAll(m_headView->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));

    const int width = Window::screenSize().width();
    auto *title = new Label(QStringLiteral("热词推荐"), m_headView);
    title->setGeometry(15, 0, width - 30, 44);
    title->setTextColor(QColor(70, 70, 70));
    title->setFontSize(15, QFont::Light);
    title->show();

    // Three columns across the width less 15-point margins on both sides; on a 320-point screen
    // each button is (320 - 34) / 3, about 95.3 wide.
    const qreal buttonWidth = (width - 30 - 4) / 3.0;
    int bottom = 44;
    for (int i = 0; i < m_hotKeywords.size(); ++i) {
        auto *button = new Button(Button::Custom, m_headView);
        button->setProperty(kTagProperty, kFirstTag + i);
        button->setTitle(m_hotKeywords.at(i));
        button->setBackgroundColor(QColor(245, 245, 245));
        button->setTitleColor(QColor(70, 70, 70));
        QFont font = button->font();
        font.setPixelSize(15);
        font.setWeight(QFont::Light);
        // The title shrinks to fit the button's width.
        button->setFont(Font::fitting(font, m_hotKeywords.at(i), int(buttonWidth) - 8));
        // Keywords fill rows left to right. For example i = 4 is row 1, column 1: x = 15 + 97.83 =
        // 112.83 and y = 44 + 42.5 = 86.5, placed at (113, 87).
        const qreal x = 15 + (i % 3) * (buttonWidth + 2.5);
        const qreal y = 44 + (i / 3) * 42.5;
        button->setGeometry(qRound(x), qRound(y), qRound(buttonWidth), 40);
        button->setHandler([this, button] { keywordButtonAction(button); });
        button->show();
        // The last button ends the lowest row, so this ends as the grid's bottom; seven keywords
        // put the last one at y 129 and the bottom at 169.
        bottom = qRound(y) + 40;
    }
    // The table follows its header's new height.
    m_headView->resize(m_headView->width(), bottom);
}

void NewsKeywordsViewController::showNewsSearchViewController()
{
    // Outside a navigation stack the tap does nothing.
    if (!navigationController())
        return;
    auto *search = new NewsSearchViewController;
    search->setHidesBottomBarWhenPushed(true);
    navigationController()->pushViewController(search, false);
}

void NewsKeywordsViewController::keywordButtonAction(Button *button)
{
    // Turns the tag back into a position in m_hotKeywords; a tag outside the current list pushes
    // nothing.
    const int index = button->property(kTagProperty).toInt() - kFirstTag;
    if (index < 0 || index >= m_hotKeywords.size() || !navigationController())
        return;
    auto *search = new NewsSearchViewController;
    search->setKeyword(m_hotKeywords.at(index));
    search->setHidesBottomBarWhenPushed(true);
    navigationController()->pushViewController(search, true);
}
