#pragma once

#include <QString>
#include <QUrl>

// The one test for an outside address that may be requested or shown: a valid URL with a host whose
// scheme is http or https (in any letter case). Text is parsed strictly, so an address with spaces or
// other characters that need escaping is no web address until it is escaped.
namespace WebAddress {

bool isWebAddress(const QUrl &url);
bool isWebAddress(const QString &text);

} // namespace WebAddress
