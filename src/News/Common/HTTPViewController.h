#pragma once

#include <QPointer>
#include <QWidget>

#include "UI/ViewController.h"

#include <QJsonValue>
#include <QString>
#include <QVariantMap>

// A screen that loads one answer from a service when it comes on screen, for as long as its answer
// still has to be loaded (needFetchData), and offers a tap-to-retry view when the load fails.
// Subclasses set the request (URL and parameters) and bind the answer in bindResponseObject(), which
// clears needFetchData once the answer is bound.
//
// The request goes through APIClient, so a failed load is answered from the offline copy when one
// is stored. One load runs at a time: fetchData() while a load runs does nothing.
class HTTPViewController : public ViewController
{
    Q_OBJECT
public:
    explicit HTTPViewController(QObject *parent = nullptr);
    ~HTTPViewController() override;

    // The request URL, relative to the API base URL or absolute.
    QString URLString() const { return m_URLString; }
    void setURLString(const QString &url) { m_URLString = url; }
    QVariantMap &parameters() { return m_parameters; }
    const QVariantMap &parameters() const { return m_parameters; }
    void setParameters(const QVariantMap &parameters) { m_parameters = parameters; }
    // Set at first; a subclass clears it when it has bound an answer.
    bool needFetchData() const { return m_needFetchData; }
    void setNeedFetchData(bool need) { m_needFetchData = need; }

    // Whether a load runs.
    bool isFetching() const { return m_fetching; }
    // A background view a subclass may keep for its loading look; the base never uses it.
    QWidget *loadingIndicatorBGView() const { return m_loadingIndicatorBGView; }
    void setLoadingIndicatorBGView(QWidget *view) { m_loadingIndicatorBGView = view; }

    void viewWillAppear(bool animated) override;

    // Covers the screen with the loading overlay and GETs the request. Success: the overlay goes and
    // the answer is bound. Failure: the overlay goes and the tap-to-retry view "加载失败，点击重试"
    // offers to load again.
    virtual void fetchData();
    // The subclass's hook for the answer; the base does nothing.
    virtual void bindResponseObject(const QJsonValue &responseObject);
    // Whether an answer has the shape bindResponseObject() takes in: only such an answer is kept as
    // the offline copy. The base: any dictionary or array.
    virtual bool acceptsResponseObject(const QJsonValue &responseObject) const;

private:
    QString m_URLString;
    QVariantMap m_parameters;
    bool m_needFetchData = true;
    bool m_fetching = false;
    QPointer<QWidget> m_loadingIndicatorBGView;
};
