#pragma once

#include "UI/Button.h"
#include "UI/SearchBar.h"
#include "UI/TableViewController.h"

#include <QJsonValue>
#include <QPointer>
#include <QStringList>

// The hot keywords: a search field in the navigation bar and a grid of keyword buttons from the API
// host. A tap on the field opens the search screen; a tap on a keyword opens it searching that word.
class NewsKeywordsViewController : public TableViewController
{
    Q_OBJECT
public:
    explicit NewsKeywordsViewController(QObject *parent = nullptr);

    QWidget *headView() const { return m_headView; }
    QString URLString() const { return m_URLString; }
    const QStringList &hotKeywords() const { return m_hotKeywords; }
    SearchBar *searchBar() const { return m_searchBar; }
    // The buttons of the grid in keyword order.
    QList<Button *> keywordButtons() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void requestData();
    // Builds the grid from an answer {"hotkeywords": [text]}; entries that are not text are left out.
    // Any other answer leaves the grid empty.
    void bindResponseObject(const QJsonValue &responseObject);

    void showNewsSearchViewController();
    void keywordButtonAction(Button *button);

private:
    QPointer<QWidget> m_headView;
    QString m_URLString;
    QStringList m_hotKeywords;
    QPointer<SearchBar> m_searchBar;
};
