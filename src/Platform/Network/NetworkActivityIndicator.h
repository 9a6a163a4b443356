#pragma once

#include <QObject>

// Counts the requests in flight across all HTTP session managers (the network activity indicator).
class NetworkActivityIndicator : public QObject
{
    Q_OBJECT
public:
    static NetworkActivityIndicator &instance();

    int count() const { return m_count; }
    bool isActive() const { return m_count > 0; }

    void increment();
    void decrement();

signals:
    void countChanged(int count);
    void activeChanged(bool active);

private:
    NetworkActivityIndicator() = default;
    int m_count = 0;
};
