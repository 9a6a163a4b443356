/*
 * Loads one answer for a screen: each appearance calls fetchData while needFetchData is set, and
 * m_fetching keeps a second load from starting. The handlers reach the screen only through a weak
 * pointer, clear m_fetching and the overlay, then bind the answer or offer a retry view that calls
 * fetchData again.
 */
#include "HTTPViewController.h"

#include "Common/APIClient.h"
#include "Common/UIViewController+Additional.h"

#include <QPointer>

HTTPViewController::HTTPViewController(QObject *parent) : ViewController(parent) {}

HTTPViewController::~HTTPViewController() = default;

void HTTPViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The base bind never clears the flag, so without a subclass clearing it every appearance
    // loads again.
    if (m_needFetchData)
        fetchData();
}

void HTTPViewController::fetchData()
{
    // A second load would answer twice and leave an overlay behind.
    if (m_fetching)
        return;
    m_fetching = true;
    ScreenCover::showLoadingIndicator(this);
    // Removes a retry view left by an earlier failure.
    ScreenCover::hideEmptyView(this);
    // The handlers may run after the screen is gone: they touch it only while it exists.
    QPointer<HTTPViewController> self(this);
    APIClient::sharedClient()->GET(
        m_URLString, m_parameters,
        [self](HTTPTask *, const QJsonValue &responseObject) {
            if (!self)
                return;
            self->m_fetching = false;
            ScreenCover::hideLoadingIndicator(self);
            self->bindResponseObject(responseObject);
        },
        [self](HTTPTask *, const HTTPError &) {
            if (!self)
                return;
            self->m_fetching = false;
            ScreenCover::hideLoadingIndicator(self);
            // m_fetching is already cleared, so the retry's fetchData passes the guard.
            ScreenCover::showEmptyWithAction(self.data(), &HTTPViewController::fetchData);
        },
        APIClient::NoOption,
        [self](const QJsonValue &answer) { return self && self->acceptsResponseObject(answer); });
}

// Ignores the answer and leaves needFetchData set.
void HTTPViewController::bindResponseObject(const QJsonValue &) {}

bool HTTPViewController::acceptsResponseObject(const QJsonValue &responseObject) const
{
    return responseObject.isObject() || responseObject.isArray();
}
