/*
 * Runs the comment screen of one item: a table with a hot section and a newest section above a
 * bottom bar whose button opens the comment input. bindData sets the item's aid, title and domain.
 * viewWillAppear then either rebinds the answers kept from before or refreshes. pullToRefresh asks
 * CommentClient for page 1 of the newest list and for the hot list, and loadMore asks for the next
 * page. Answers are laid out ahead through CommentCell before they are shown, and AnswerScope
 * tokens drop those that a newer list has replaced. Tapping a comment keeps its id, cell and floor
 * for the like or reply chosen in an action sheet.
 */
#include "NewsCommentViewController.h"

#include "Articles/CommentCell.h"
#include "Articles/CommentClient.h"
#include "Articles/PopInputView.h"
#include "Common/AAAHUD.h"
#include "Common/EWPullToRefreshView.h"
#include "Common/ItemScreenLook.h"
#include "Common/QXCommon.h"
#include "Common/UIActionSheet+Block.h"
#include "Common/UINavigationController+ZUBackGesture.h"
#include "Common/UIScrollView+EWPullToRefresh.h"
#include "Common/UIViewController+AAAHUD.h"
#include "Common/UIViewController+Additional.h"
#include "Foundation/Json.h"
#include "Foundation/Scheduler.h"
#include "Network/HTTPSessionManager.h"
#include "Services/Analytics.h"
#include "Services/Services.h"
#include "UI/BarButtonItem.h"
#include "UI/Button.h"
#include "UI/Label.h"
#include "UI/NavigationController.h"
#include "UI/NavigationItem.h"
#include "UI/Storyboard.h"
#include "UI/TableView.h"
#include "UI/Window.h"

#include <QIcon>
#include <QJsonArray>
#include <QNetworkRequest>

#include <optional>

namespace {

const QString kLoadFailed = QStringLiteral("亲, 出错了, 重新加载");
const QString kSubmitFailed = QStringLiteral("提交失败, 请重试");
const QString kPostFailed = QStringLiteral("发表失败, 请重试");
const QColor kCommentBrand(40, 32, 73);

// Registered at static initialisation, so the "Main" storyboard can make this screen by its name.
[[maybe_unused]] const bool registeredNewsCommentViewController = [] {
    Storyboard::registerScreen("Main", "NewsCommentViewController",
                               [] { return new NewsCommentViewController; });
    return true;
}();

QString idText(const QVariant &id)
{
    // Ids are compared as text, so a numeric id and the same digits sent as a string match (42 and
    // "42" both give "42").
    return Json::string(QJsonValue::fromVariant(id));
}

bool containsId(const QVariantList &ids, const QVariant &id)
{
    const QString text = idText(id);
    for (const QVariant &entry : ids)
        if (idText(entry) == text)
            return true;
    return false;
}

bool isNumberZero(const QJsonValue &value)
{
    // Only a JSON number equal to 0 counts. A missing count or the text "0" shows no empty
    // message.
    return value.isDouble() && value.toDouble() == 0;
}

} // namespace

NewsCommentViewController::NewsCommentViewController(QObject *parent) : ViewController(parent) {}

NewsCommentViewController::~NewsCommentViewController()
{
    // The table is detached from this controller first, so it makes no further data-source or
    // delegate calls into an object being destroyed.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void NewsCommentViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget *root = view();
    // The screen's common look, with pop() as its back action.
    ItemScreenLook::setUp(this, &NewsCommentViewController::pop);
    // Every handler below holds this weak pointer and does nothing once the screen is gone.
    QPointer<NewsCommentViewController> self = this;
    m_replyId = 0;

    m_tableView = new TableView(TableView::Style::Plain, root);
    m_tableView->setSeparatorInset({});
    m_tableView->setBackgroundColor(ItemScreenLook::kBackground);
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
    m_tableView->setSeparatorColor(QColor(220, 220, 220));
    m_tableView->setTableFooterView(new QWidget);
    m_tableView->setAllowsSelection(false);
    m_tableView->setDelegate(this);
    m_tableView->setDataSource(this);
    PullToRefresh::addPullToRefreshWithActionHandler(m_tableView, [self] {
        if (self)
            self->pullToRefresh();
    });
    m_tableView->addInfiniteScrollingWithActionHandler([self] {
        if (self)
            self->loadMore();
    });
    // Paging stays hidden until showComments finds a page that may have a successor.
    m_tableView->setShowsInfiniteScrolling(false);

    m_inputView = new QWidget(root);
    m_inputView->setAutoFillBackground(true);
    QPalette barPalette = m_inputView->palette();
    barPalette.setColor(QPalette::Window, QColor(240, 240, 240));
    m_inputView->setPalette(barPalette);
    m_commentButton = new Button(Button::Custom, m_inputView);
    m_commentButton->setBackgroundImage(QIcon(QStringLiteral(":/comments/button_comment.svg")));
    m_commentButton->setTitleColor(kCommentBrand);
    m_commentButton->setHandler([self] {
        if (self)
            self->onInputCommentButtonPressed(self->m_commentButton);
    });
    // Laid out once right away, since the view may already have its size before the first layout
    // pass.
    viewDidLayoutSubviews();
}

void NewsCommentViewController::viewDidLayoutSubviews()
{
    if (!m_tableView)
        return;
    // The table above the input bar, the bar along the bottom.
    const QSize size = view()->size();
    // The table height is clamped at 0 when the view is lower than the input bar.
    m_tableView->setGeometry(0, 0, size.width(), std::max(0, size.height() - kInputBarHeight));
    m_inputView->setGeometry(0, size.height() - kInputBarHeight, size.width(), kInputBarHeight);
    m_commentButton->setGeometry(QRectF(18, 8.5, size.width() - 36, 27).toRect());
    // Kept above its siblings, the table included.
    m_inputView->raise();
}

void NewsCommentViewController::bindData(const QVariantMap &data)
{
    QWidget *root = view();
    // On a 667 pt high screen the view becomes 603 pt high and keeps its width.
    root->resize(root->width(), Window::screenSize().height() - 64);
    // Each value goes through JSON, so numbers and strings alike become text.
    m_aid = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("aid"))));
    m_titleText = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("title"))));
    m_domain = Json::string(QJsonValue::fromVariant(data.value(QStringLiteral("domain"))));
    m_unenableGesturePop =
        Json::boolean(QJsonValue::fromVariant(data.value(QStringLiteral("unenableGesturePop"))));
    // Likes and newest rows of an earlier item are not carried into this one.
    m_likedCommentList.clear();
    m_data.clear();
    // The date of the newest list's first page, as the offline copy keeps it.
    QUrl first(CommentClient::newestListUrl(m_aid, 1));
    // The list parameters are appended to the first page's query; this address is the request that
    // the cached date is looked up by.
    first.setQuery(
        first.query(QUrl::FullyEncoded) + QLatin1Char('&') +
            QString::fromLatin1(HTTPSessionManager::queryString(CommentClient::listParameters(m_domain))),
        QUrl::StrictMode);
    if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(m_tableView))
        header->setRefreshDate(QXCommon::getCachedDateForRequest(QNetworkRequest(first)));
}

NavigationController *NewsCommentViewController::owningNavigationController() const
{
    // Only a screen of the stack itself switches the stack's gestures: embedded in a page, the page's
    // own swipe keeps the drags.
    return qobject_cast<NavigationController *>(parentViewController());
}

void NewsCommentViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    BarStyle::makeNavigationBarLight(this);
    // Only when the direct parent is a NavigationController; the stack's pop gesture follows
    // unenableGesturePop and the back gesture is switched on.
    if (NavigationController *nav = owningNavigationController()) {
        nav->setInteractivePopEnabled(!m_unenableGesturePop);
        BackGesture::setEnableBackGesture(nav, true);
    }
    // An answer kept from an earlier refresh is shown again without a request; only when there is
    // none does a refresh start.
    if (m_responseObject.isObject())
        bindCommentResponseObject(m_responseObject, true);
    else
        pullToRefresh();
    if (m_hotCommentResponseObject.isObject())
        bindHotCommentResponseObject(m_hotCommentResponseObject);
    if (Analytics *analytics = Services::analytics())
        analytics->beginLogPageView(kPageName);
}

void NewsCommentViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    BarStyle::makeNavigationBarDark(this);
    if (NavigationController *nav = owningNavigationController()) {
        // Leaving undoes what viewWillAppear set: the pop gesture is on again and the back gesture
        // off.
        nav->setInteractivePopEnabled(true);
        BackGesture::setEnableBackGesture(nav, false);
    }
    if (Analytics *analytics = Services::analytics())
        analytics->endLogPageView(kPageName);
}

void NewsCommentViewController::showLoadError(double seconds)
{
    Feedback::showMessageHUD(this, kLoadFailed, seconds);
}

void NewsCommentViewController::pullToRefresh()
{
    ScreenCover::hideEmptyView(this);
    // A further page still on its way belongs to the list this refresh replaces: its answer, and its
    // failure, reach nobody.
    const AnswerScope list = AnswerScope(this).newest(m_list);
    // A spinner left from a further page stops, since that page's answer will be dropped.
    m_tableView->stopInfiniteScrollingAnimation();
    QPointer<NewsCommentViewController> self = this;
    const auto stopHeader = [self] {
        if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(self->m_tableView))
            header->stopAnimating();
    };
    CommentClient::getNewestList(
        m_aid, m_domain, 1,
        [self, stopHeader](HTTPTask *, const QJsonValue &answer) {
            stopHeader();
            // An answer that is not a list shows the error and leaves the rows as they were; the
            // refresh date is set only for a valid one.
            if (!CommentClient::isListAnswer(answer)) {
                self->showLoadError(kLoadFailedSeconds);
                return;
            }
            if (EWPullToRefreshView *header = PullToRefresh::pullToRefreshView(self->m_tableView))
                header->setLastRefreshDate(Scheduler::now());
            // Kept for viewWillAppear, which rebinds it when the screen shows again.
            self->m_responseObject = answer;
            self->bindCommentResponseObject(answer, true);
        },
        [self, stopHeader](HTTPTask *, const HTTPError &) {
            stopHeader();
            self->showLoadError(kLoadFailedSeconds);
        },
        list);
    // The hot list goes out alongside, under the same scope, and a failure shows its message for
    // kHotFailedSeconds.
    CommentClient::getHotList(
        m_aid, m_domain,
        [self](HTTPTask *, const QJsonValue &answer) {
            if (!CommentClient::isListAnswer(answer)) {
                self->showLoadError(kHotFailedSeconds);
                return;
            }
            self->m_hotCommentResponseObject = answer;
            self->bindHotCommentResponseObject(answer);
        },
        [self](HTTPTask *, const HTTPError &) { self->showLoadError(kHotFailedSeconds); }, list);
}

void NewsCommentViewController::loadMore()
{
    // current(m_list) joins the list now shown; list.holds() turns false once a later refresh
    // takes newest(m_list).
    const AnswerScope list = AnswerScope(this).current(m_list);
    QPointer<NewsCommentViewController> self = this;
    // The spinner stops whatever the answer; rows or an error belong only to the list still shown.
    const auto stopSpinner = [self] {
        if (self)
            self->m_tableView->stopInfiniteScrollingAnimation();
    };
    CommentClient::getNewestList(
        m_aid, m_domain, CommentClient::nextPage(int(m_data.size())),
        [self, list, stopSpinner](HTTPTask *, const QJsonValue &answer) {
            stopSpinner();
            // The page belongs to a list that a refresh has replaced, so nothing is shown.
            if (!list.holds())
                return;
            if (!CommentClient::isListAnswer(answer)) {
                self->showLoadError(kLoadFailedSeconds);
                return;
            }
            self->bindCommentResponseObject(answer, false);
        },
        [self, list, stopSpinner](HTTPTask *, const HTTPError &) {
            stopSpinner();
            if (list.holds())
                self->showLoadError(kLoadFailedSeconds);
        },
        AnswerScope(this));
}

void NewsCommentViewController::bindCommentResponseObject(const QJsonValue &answer, bool isUp)
{
    const std::optional<QVariantList> items = CommentClient::listItems(answer);
    // An answer without items changes nothing.
    if (!items)
        return;
    // Long comments are shown once laid out: a newer list's rows, shown meanwhile, are not replaced by
    // them, nor joined by further rows of the list they replaced.
    const AnswerScope rows =
        isUp ? AnswerScope(this).newest(m_rowsBound) : AnswerScope(this).current(m_rowsBound);
    QPointer<NewsCommentViewController> self = this;
    CommentCell::layOutAhead(
        *items, this, rows.bind([self, answer, items, isUp] { self->showComments(answer, *items, isUp); }));
}

void NewsCommentViewController::showComments(const QJsonValue &answer, const QVariantList &items, bool isUp)
{
    // A refresh replaces the rows and takes the new count; a further page appends and keeps the
    // count.
    if (isUp) {
        m_data.clear();
        m_commentNumber = answer.toObject().value(QStringLiteral("count"));
    }
    ScreenCover::hideEmptyView(this);
    if (isNumberZero(m_commentNumber)) {
        ScreenCover::showEmptyViewWithMessage(this, QStringLiteral("暂无评论"));
        // The input bar stays usable above the message, so the first comment can be written.
        m_inputView->raise();
    }
    m_data.append(items);
    // Paging stays on only when the page size says another page may follow.
    m_tableView->setShowsInfiniteScrolling(CommentClient::pageKeepsPaging(int(items.size())));
    // Likes are remembered from one list bind to the next, a further page included: after it a comment
    // can be voted again, and a second vote is the comment service's to judge.
    m_likedCommentList.clear();
    m_tableView->reloadData();
}

void NewsCommentViewController::bindHotCommentResponseObject(const QJsonValue &answer)
{
    const std::optional<QVariantList> items = CommentClient::listItems(answer);
    if (!items)
        return;
    QPointer<NewsCommentViewController> self = this;
    // The whole hot list is replaced; the newest scope lets only the latest hot answer be shown.
    CommentCell::layOutAhead(*items, this, AnswerScope(this).newest(m_hotRowsBound).bind([self, items] {
        self->m_hotData = *items;
        self->m_tableView->reloadData();
    }));
}

bool NewsCommentViewController::isHotSection(int section) const
{
    // The hot section exists only as section 0 and only with hot rows. Otherwise section 0 is the
    // newest list.
    return section == 0 && !m_hotData.isEmpty();
}

const QVariantList &NewsCommentViewController::listOfSection(int section) const
{
    return isHotSection(section) ? m_hotData : m_data;
}

int NewsCommentViewController::numberOfSections(TableView *)
{
    // Zero to two sections. With no hot rows and five newest rows there is one section, which
    // shows m_data.
    return (m_hotData.isEmpty() ? 0 : 1) + (m_data.isEmpty() ? 0 : 1);
}

int NewsCommentViewController::numberOfRowsInSection(TableView *, int section)
{
    return int(listOfSection(section).size());
}

qreal NewsCommentViewController::heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // A row past the list's end gives an empty map to measure.
    return CommentCell::cellHeightWithData(listOfSection(indexPath.section).value(indexPath.row).toMap());
}

qreal NewsCommentViewController::heightForHeaderInSection(TableView *, int)
{
    return kHeaderHeight;
}

QWidget *NewsCommentViewController::viewForHeaderInSection(TableView *, int section)
{
    auto *header = new QWidget;
    header->resize(Window::screenSize().width(), kHeaderHeight);
    auto *label = new Label(header);
    label->setGeometry(0, 5, 68, 28);
    label->setAlignment(Qt::AlignCenter);
    label->setTextColor(Qt::white);
    label->setFontSize(12);
    label->setBackgroundColor(kCommentBrand);
    // The newest header gets its text only once a count has arrived; before that the label stays
    // blank.
    if (isHotSection(section))
        label->setText(QStringLiteral("热门评论"));
    else if (!m_commentNumber.isUndefined())
        label->setText(QStringLiteral("最新评论"));
    return header;
}

TableViewCell *NewsCommentViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Every row gets a cell of its own, so each floor table is built once, for its own comment.
    auto *cell = new CommentCell;
    const QVariantMap comment = listOfSection(indexPath.section).value(indexPath.row).toMap();
    QVariantMap data = comment;
    if (isHotSection(indexPath.section))
        data.insert(QStringLiteral("hot"), 1);
    QPointer<NewsCommentViewController> self = this;
    QPointer<CommentCell> guardCell = cell;
    // The tap reaches the screen only while both the screen and the cell live; the captured
    // comment gives the author for the sheet title.
    const CommentTapHandler tapHandler = [self, guardCell, comment](const QVariant &id, int storeyNumber) {
        if (self && guardCell)
            self->commentTapped(guardCell, comment, id, storeyNumber);
    };
    data.insert(QStringLiteral("tapHandler"), QVariant::fromValue(tapHandler));
    cell->bindData(data);
    return cell;
}

void NewsCommentViewController::willDisplayCell(TableView *, TableViewCell *cell, const IndexPath &)
{
    cell->setSeparatorInset({});
    cell->setLayoutMargins({});
}

void NewsCommentViewController::commentTapped(CommentCell *cell, const QVariantMap &comment,
                                              const QVariant &id, int storeyNumber)
{
    // A tap during a drag or a scroll is ignored.
    if (m_tableView->isTracking() || m_tableView->isDragging())
        return;
    // Kept for like() and reply(), which run after the sheet's choice.
    m_replyId = id;
    m_replyCell = cell;
    m_storeyNumber = storeyNumber;
    // The title names the comment that was tapped.
    const QString author = Json::string(QJsonValue::fromVariant(comment.value(QStringLiteral("author"))));
    QPointer<NewsCommentViewController> self = this;
    ActionSheet *sheet = Sheet::initWithTitle(QStringLiteral("回复%1").arg(author),
                                              [self](int index) {
                                                  if (!self)
                                                      return;
                                                  // Index 1 likes and index 2 replies; any other index
                                                  // does nothing.
                                                  if (index == 1)
                                                      self->like();
                                                  else if (index == 2)
                                                      self->reply();
                                              },
                                              QStringLiteral("取消"), QString(),
                                              {QStringLiteral("点赞"), QStringLiteral("回复")});
    sheet->show();
}

bool NewsCommentViewController::isliked() const
{
    return containsId(m_likedCommentList, m_replyId);
}

void NewsCommentViewController::like()
{
    // A comment already liked or still being voted on gets the animation without an increase, and
    // no request is sent.
    if (isliked() || containsId(m_votingIds, m_replyId)) {
        if (m_replyCell)
            m_replyCell->showLikeAnimationWithNumberIncreas(false);
        return;
    }
    const QVariant id = m_replyId;
    // Marked as voting until the answer arrives, so a second tap meanwhile sends nothing.
    m_votingIds.append(id);
    QPointer<NewsCommentViewController> self = this;
    // Removes the first entry with the same id and hides the HUD.
    const auto done = [self, id] {
        for (qsizetype i = 0; i < self->m_votingIds.size(); ++i) {
            if (idText(self->m_votingIds.at(i)) == idText(id)) {
                self->m_votingIds.removeAt(i);
                break;
            }
        }
        Feedback::hideHUD(self);
    };
    CommentClient::vote(
        id,
        [self, id, done](HTTPTask *, const QJsonValue &) {
            if (!self)
                return;
            done();
            self->countLike(id);
            // Remembered only after success; a failed vote removes the id from m_votingIds, so the
            // comment can be voted again.
            self->m_likedCommentList.append(id);
        },
        [self, done](HTTPTask *, const HTTPError &) {
            if (!self)
                return;
            done();
            Feedback::showMessageHUD(self, kSubmitFailed, kResultSeconds);
        });
}

void NewsCommentViewController::countLike(const QVariant &id)
{
    // The rows keep the counted like: a row rebuilt from the lists (scrolled off and back) shows it.
    const QString key = QStringLiteral("ext2");
    // The like is added in both lists, so a comment shown as hot and as newest counts it in each.
    // An "ext2" of 3 becomes 4.
    for (QVariantList *list : {&m_data, &m_hotData}) {
        for (QVariant &entry : *list) {
            QVariantMap comment = entry.toMap();
            if (idText(comment.value(QStringLiteral("id"))) != idText(id))
                continue;
            comment.insert(key, Json::integer(QJsonValue::fromVariant(comment.value(key))) + 1);
            entry = comment;
        }
    }
    // The rows on show were made before: each adds the one like it shows, with the animation.
    for (TableViewCell *shown : m_tableView->visibleCells()) {
        auto *cell = qobject_cast<CommentCell *>(shown);
        if (cell && idText(cell->data().value(QStringLiteral("id"))) == idText(id))
            cell->showLikeAnimationWithNumberIncreas(true);
    }
}

void NewsCommentViewController::reply()
{
    // A null sender marks the input as a reply.
    onInputCommentButtonPressed(nullptr);
}

void NewsCommentViewController::onInputCommentButtonPressed(QObject *sender)
{
    // Any sender, such as the bar's button, means a new comment to the item.
    const bool isReply = sender == nullptr;
    // A reply goes to the comment or floor tapped when the pop-up opened.
    const QString prefix = isReply ? CommentClient::replyPrefix(m_storeyNumber) : QString();
    // A new comment goes with reply id 0 and no prefix.
    const QVariant rid = isReply ? m_replyId : QVariant(0);
    auto *popup = new PopInputView;
    QPointer<PopInputView> guardPopup = popup;
    QPointer<NewsCommentViewController> self = this;
    popup->showWithTitle(
        QStringLiteral("写跟帖"), {}, [self, guardPopup, isReply, prefix, rid](const QString &text) {
            if (!self || !guardPopup)
                return;
            // The pop-up shows progress and its posting state while the post is in flight.
            AAAHUD::showProgressHUDToView(guardPopup);
            guardPopup->setPosting(true);
            const QVariantMap fields =
                CommentClient::postFields(CommentClient::PostKind::CommentScreen, self->m_aid, self->m_domain,
                                          self->m_titleText, prefix + text, rid);
            // The message goes to the window also when the pop-up was closed meanwhile.
            const auto failed = [guardPopup] {
                if (guardPopup) {
                    AAAHUD::hideHUDForView(guardPopup);
                    guardPopup->setPosting(false);
                }
                AAAHUD::showMessageHUD(kPostFailed, Window::current(), kResultSeconds);
            };
            CommentClient::postComment(
                fields,
                [self, guardPopup, isReply, failed](HTTPTask *, const QJsonValue &answer) {
                    // An answer the comment service did not accept is handled as a failure.
                    if (!CommentClient::isAccepted(answer)) {
                        failed();
                        return;
                    }
                    if (guardPopup) {
                        AAAHUD::hideHUDForView(guardPopup);
                        guardPopup->setPosting(false);
                    }
                    AAAHUD::showMessageHUD(QStringLiteral("发表成功"), Window::current(), kResultSeconds);
                    if (self) {
                        // After a new comment the table scrolls to the top, where the refreshed
                        // list shows it; after a reply it keeps its place.
                        if (!isReply)
                            self->m_tableView->setContentOffset(self->m_tableView->minimumContentOffset(),
                                                                true);
                        self->pullToRefresh();
                    }
                    // Only the pop-up of this post, and only while it is still shown.
                    Scheduler::after(kHidePopupMs, [guardPopup] {
                        if (guardPopup && guardPopup->isShown())
                            guardPopup->hide();
                    });
                },
                [failed](HTTPTask *, const HTTPError &) { failed(); });
        });
}

void NewsCommentViewController::report()
{
    QPointer<NewsCommentViewController> self = this;
    // Reports the comment kept by the last tap.
    CommentClient::report(
        m_replyId,
        [self](HTTPTask *, const QJsonValue &) {
            if (!self)
                return;
            Feedback::hideHUD(self);
            Feedback::showMessageHUD(self, QStringLiteral("提交成功"), kResultSeconds);
        },
        [self](HTTPTask *, const HTTPError &) {
            if (!self)
                return;
            Feedback::hideHUD(self);
            Feedback::showMessageHUD(self, kSubmitFailed, kResultSeconds);
        });
}

void NewsCommentViewController::pop()
{
    // Does nothing when the screen is not in a navigation stack.
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}
