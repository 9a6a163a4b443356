#pragma once

#include "Articles/TagsEditView.h"
#include "Common/HTTPViewController.h"
#include "Common/JVSegmentedControl.h"
#include "Common/TabbedPages.h"

#include <QHash>
#include <QPointer>
#include <QVariantList>

class PageViewController;

// The root screen of the news tab: fetches the channel list from the cache host and builds one page per
// channel of the reader's (a NewsListViewController, or the column list for "专栏") side by side in a
// horizontally paging page view. The reader's channels are the fixed ones, then the subscribed ones
// (stored under "collectedTags"; a first start subscribes to the channels the list marks so). The
// channel strip above the pages is a TagsEditView, kept in step with them; its arrow opens the editor,
// and closing it with other channels rebuilds the pages. A channel list that yields no page shows the
// tap-to-retry view and is fetched again on the next appearance.
class NewsIndexViewController : public HTTPViewController, public TabbedPages, public TagsEditViewDelegate
{
    Q_OBJECT
public:
    // The band of the tab strip above the pages.
    static constexpr int kStripHeight = 36;
    // The analytics page view while the index is on screen.
    static inline const QString kPageName = QStringLiteral("新闻列表页");
    // How many entries of a channel list are read: the strip holds 20 channels and the editor offers
    // the others in rows of four, so a reader never gets through more; a longer list then costs no more
    // than this many.
    static constexpr int kMaximumChannels = 1000;

    explicit NewsIndexViewController(QObject *parent = nullptr);
    ~NewsIndexViewController() override;

    PageViewController *newsPageViewController() const { return tabPageViewController(); }
    const QVariantList &newsListDataArray() const { return m_newsListDataArray; }
    const QList<ViewController *> &newsListViewControllerArray() const { return tabPages(); }
    JVSegmentedControl *segmentedControl() const { return tabStrip(); }
    int currentIndex() const { return m_currentIndex; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void bindResponseObject(const QJsonValue &responseObject) override;
    // The shape the channel list is read from, {"data": {"list": [...]}} with at least one channel
    // that can have a page among the first kMaximumChannels (the ones bound): only such an answer
    // replaces the offline copy.
    bool acceptsResponseObject(const QJsonValue &responseObject) const override;

    // Builds the pages and the tab strip from newsListDataArray and shows the first page (sliding in),
    // or the page at `shown` at once.
    void makePageV(int shown = 0);
    // The action of the right bar button: the search screen.
    void showNewsSearchViewController();

    using TabbedPages::onSelectedIndex;

    // A channel "value" as the page requests it: percent-escaped, and only when it is an http(s) URL.
    static QString escapedValue(const QString &value);
    // Whether a channel entry gets a page: "key" and "value" are non-empty texts, and the value is an
    // http(s) URL unless the channel is "专栏".
    static bool hasPage(const QVariant &entry);

    // --- The channel strip and its editor --------------------------------------------------------
    // The channel-list answer kept for the editor (its "data" -> "new" is the list's version).
    void setTagsResponseObject(const QJsonValue &answer) { m_tagsResponseObject = answer; }
    // Sorts the answer's channels that can have a page by "state" (2 fixed, 1 subscribed by default,
    // others not; only the first kMaximumChannels entries are read); the subscriptions are the stored
    // "collectedTags" or, when none are stored, the default ones (then stored; every channel as listed when
    // the list marks none fixed or subscribed). Both are cut to what the strip holds
    // (TagsEditView::limitToStrip). The pages become the fixed channels followed by the subscribed ones.
    void makeNewsListDataArrayWithResponseObject(const QJsonValue &answer);
    // Makes the editor once, binds it and puts it over the strip.
    void makeTagsEditView();
    // Shows page n (when there is one) and tells the editor.
    void setCurrentPageViewControllerAtIndex(int index);
    // Scrolls the current page to the top and starts its pull-to-refresh.
    void refreshListViewController();
    void onSelectedIndex(int index, TagsEditView *tagsEditView) override;
    TagsEditView *tagsEditView() const { return m_tagsEditView; }
    const QVariantList &uneditTags() const { return m_uneditTags; }
    const QVariantList &collectedTags() const { return m_collectedTags; }
    const QVariantList &otherTags() const { return m_otherTags; }

private:
    void tagsEditViewDidHide(TagsEditView *editor);
    void retry();
    QRect pageFrame();
    void tabPageChosen(int index) override;
    void tabPageSettled(int index) override;

    QVariantList m_newsListDataArray;
    // Each channel's position in the channel-list answer (bad entries counted), by key: a page's
    // "index", which lets only the first channel's banner scroll by itself.
    QHash<QString, int> m_answerPositions;
    int m_currentIndex = 0;
    QPointer<TagsEditView> m_tagsEditView;
    QVariantList m_uneditTags;
    QVariantList m_collectedTags;
    QVariantList m_otherTags;
    QJsonValue m_tagsResponseObject;
};
