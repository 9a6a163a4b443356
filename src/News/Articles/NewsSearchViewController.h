#pragma once

#include "UI/SearchBar.h"
#include "UI/TableViewController.h"

#include <QJsonValue>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// News search: the search history while the field is edited, the results of the API host's search
// in GameHeadlineCell rows with paging otherwise. A result opens through NewsRouter's search table.
//
// Requests GET "<api>/app/?class=search" with "keywords" (first page) or "keyword" and "start" (next
// pages); the parameters are kept across the screen's requests. Only the answers of the newest search
// count: a page of an older search, or one that arrives after the history was shown again, is dropped.
class NewsSearchViewController : public TableViewController
{
    Q_OBJECT
public:
    explicit NewsSearchViewController(QObject *parent = nullptr);

    QString keyword() const { return m_keyword; }
    // May be set before the view loads: the screen then searches it at once.
    void setKeyword(const QString &keyword) { m_keyword = keyword; }
    QString URLString() const { return m_URLString; }
    const QVariantMap &parameters() const { return m_parameters; }
    const QVariantList &list() const { return m_list; }
    SearchBar *searchBar() const { return m_searchBar; }
    const QStringList &keywords() const { return m_keywords; }
    bool showKeywords() const { return m_showKeywords; }
    void setShowKeywords(bool show);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Starts a new search for the text (refused with a message when it is blank).
    void startRequestData(const QString &text);
    void requestData();
    void infiniteScroll();
    void bindResponseObject(const QJsonValue &responseObject, bool isUp);

    // Search field steps.
    bool searchBarShouldBeginEditing();
    void searchBarSearchButtonClicked();
    void searchBarCancelButtonClicked();

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void willDisplayCell(TableView *tableView, TableViewCell *cell, const IndexPath &indexPath) override;

private:
    void reloadKeywords();
    void showsInfiniteScrolling(bool show);

    QString m_keyword;
    QString m_URLString;
    QVariantMap m_parameters;
    QVariantList m_list;
    QPointer<SearchBar> m_searchBar;
    QStringList m_keywords;
    bool m_showKeywords = false;
    bool m_infiniteScrollingAdded = false;
    // Moves on with every new search and every showing of the history; an answer sent under an
    // older value is dropped.
    quint64 m_searchEpoch = 0;
};
