#pragma once

#include "Common/APIClient.h"
#include "UI/TableViewController.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// A list screen that pages through a list service: pull-to-refresh loads the first page (0.2 s after
// the pull), infinite scrolling loads the next one by offset ("start" = the rows listed). Subclasses set
// the request, start the first load themselves (usually by triggering the pull-to-refresh header), bind
// rows from their own answer envelope and override the refresh and load-more requests where they page
// differently.
//
// Rows are the answer's dictionaries, kept in list() as QVariantMaps; section 0 of the table shows them
// (numberOfRowsInSection() counts them; subclasses make the cells).
//
// Answers go by the newest request: a load-more answer that arrives after a newer refresh started or
// was bound, and a refresh answer that arrives after a newer refresh started, are dropped.
class HTTPTableViewController : public TableViewController
{
    Q_OBJECT
public:
    explicit HTTPTableViewController(TableView::Style style = TableView::Style::Plain,
                                     QObject *parent = nullptr);
    ~HTTPTableViewController() override;

    // The milliseconds between a pull and its request; also how long a refresh started from code
    // (refreshAtOnce) runs before the header shows its loading state.
    static constexpr int kPullDelayMs = 200;

    QString URLString() const { return m_URLString; }
    void setURLString(const QString &url) { m_URLString = url; }
    // The request parameters; "start" is managed here.
    QVariantMap &parameters() { return m_parameters; }
    const QVariantMap &parameters() const { return m_parameters; }
    void setParameters(const QVariantMap &parameters) { m_parameters = parameters; }
    // A page this long or longer lets the user load more; never sent to the service.
    int pageNum() const { return m_pageNum; }
    void setPageNum(int pageNum) { m_pageNum = pageNum; }
    // The rows shown (dictionaries, as QVariantMap).
    QVariantList &list() { return m_list; }
    const QVariantList &list() const { return m_list; }
    // The key under which the answer holds its rows; a null string means the answer is the row array.
    QString dataKeyInResponseObject() const { return m_dataKeyInResponseObject; }
    void setDataKeyInResponseObject(const QString &key) { m_dataKeyInResponseObject = key; }
    // Cleared by the base bind.
    bool needFetchData() const { return m_needFetchData; }
    void setNeedFetchData(bool need) { m_needFetchData = need; }

    void viewDidLoad() override;

    // Hides infinite scrolling and GETs the first page (no "start"). Success: the loading overlay and
    // the header's loading state end, then the rows are bound with isUp. Failure: the same, and the
    // message "数据错误" for 1 s; the rows stay.
    virtual void pullToRefresh();
    // The first load of a screen: pullToRefresh() at once, without the pull's delay. The header shows
    // its loading state only when the answer has not come kPullDelayMs later, so a quick answer
    // shows its rows without the header ever moving.
    void refreshAtOnce();
    // GETs the next page, "start" = the rows listed. Success: the spinner stops, the rows are bound
    // without isUp. Failure: the spinner stops; nothing is shown.
    virtual void infiniteScroll();
    // Takes the rows from the answer (under dataKeyInResponseObject) and replaces (isUp) or extends
    // the list; an answer without a row array shows "数据错误" for 1 s and changes nothing. Infinite
    // scrolling is offered after a full page only.
    virtual void bindResponseObject(const QJsonValue &responseObject, bool isUp);
    // Whether an answer has the shape bindResponseObject() takes in: only such an answer is kept as
    // the offline copy, so a wrong answer never stands in for the last good page. The base: any
    // dictionary or array; a subclass that reads its own envelope says which.
    virtual bool acceptsResponseObject(const QJsonValue &responseObject) const;
    // Whether the answer's "data" is a dictionary holding a "list" array (the news, special and column
    // lists).
    static bool holdsDataList(const QJsonValue &responseObject);

    int numberOfRowsInSection(TableView *tableView, int section) override;

    // The dictionaries of an answer's row array, in order; other entries cannot be shown or opened.
    static QVariantList dictionaries(const QJsonArray &rows);
    // Appends rows to a list that section 0 of the table shows: inserted at the end in one batch
    // without animation when the list already holds rows, else appended and the table reloaded.
    static void appendRows(TableView *table, QVariantList &list, const QVariantList &rows);

protected:
    // Sends a request and hands its answer back.
    using Request = std::function<HTTPTask *(APIClient::Success success, APIClient::Failure failure)>;
    using Answered = std::function<void(const QJsonValue &responseObject)>;
    using Failed = std::function<void()>;
    // Sends a subclass's own first-page request through the newest-answer guard: infinite scrolling is
    // hidden and a running load-more is no longer waited for. When the answer is still the newest, the
    // loading overlay and the header's loading state end, then answered (or failed) runs; an answer
    // overtaken by a newer refresh does nothing.
    void sendRefresh(const Request &request, Answered answered, Failed failed);
    // Sends a subclass's own next-page request: the spinner stops when it is the newest load-more;
    // answered runs only while no refresh has started or been bound since it was sent, failed runs on
    // a failure of the newest load-more.
    void sendLoadMore(const Request &request, Answered answered, Failed failed);
    // Replaces (isUp) or extends the list with rows and reloads the table; infinite scrolling is offered
    // when the page held pageNum() records or more (pageCount, as the service counted them).
    void bindRows(const QVariantList &rows, qsizetype pageCount, bool isUp);

private:
    QString m_URLString;
    QVariantMap m_parameters;
    int m_pageNum = 10;
    QVariantList m_list;
    QString m_dataKeyInResponseObject;
    bool m_needFetchData = true;
    // The list shown: a new generation when a refresh starts and when a refresh answer is applied; a
    // request whose answer finds a newer one is no longer waited for.
    Generation m_listGeneration;
    // A refresh sent and not yet answered (or failed).
    bool m_refreshing = false;
    // The newest load-more; only its answer stops the spinner.
    Generation m_loadMores;
};
