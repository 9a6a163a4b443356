/*
 * Registers itself as the QDesktopServices handler for each scheme and unregisters them on
 * destruction; each URL the handle slot receives is appended to urls.
 */
#include "DesktopUrlRecorder.h"

#include "Foundation/Settings.h"

#include <QDesktopServices>

DesktopUrlRecorder::DesktopUrlRecorder(QStringList schemes) : m_schemes(std::move(schemes))
{
    // An empty list means the five default schemes, with the store scheme taken from Settings.
    if (m_schemes.isEmpty())
        m_schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                     QStringLiteral("sms"), Settings::storeScheme()};
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "handle");
}

DesktopUrlRecorder::~DesktopUrlRecorder()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void DesktopUrlRecorder::handle(const QUrl &url)
{
    urls << url;
}
