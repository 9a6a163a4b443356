#pragma once

#include "Services/SocialClient.h"

#include <QVariantMap>

// The share of a news item (an article or a picture set) for the platform the reader chose: the title;
// WeChat (session and timeline), QQ and Qzone carry the item's mobile link ("murl") with its summary
// ("description") as text; any other platform (SMS, mail) gets the summary followed by the link.
namespace ItemShare {
void fill(const QString &platform, SocialClient::ShareContent &share, const QString &title,
          const QVariantMap &newsData);
} // namespace ItemShare
