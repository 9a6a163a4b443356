/*
 * A process-wide count of requests in flight that signals each change of the count and each switch
 * between idle and busy.
 */
#include "NetworkActivityIndicator.h"

NetworkActivityIndicator &NetworkActivityIndicator::instance()
{
    static NetworkActivityIndicator *indicator = new NetworkActivityIndicator;
    return *indicator;
}

void NetworkActivityIndicator::increment()
{
    ++m_count;
    emit countChanged(m_count);
    if (m_count == 1)
        emit activeChanged(true);
}

void NetworkActivityIndicator::decrement()
{
    // A decrement at zero is ignored, so the count never goes negative.
    if (m_count == 0)
        return;
    --m_count;
    emit countChanged(m_count);
    if (m_count == 0)
        emit activeChanged(false);
}
