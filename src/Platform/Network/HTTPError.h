#pragma once

#include <QNetworkReply>
#include <QString>

// Why a request failed.
struct HTTPError
{
    enum Code {
        NoError = 0,
        InvalidURL,     // not an http(s) URL
        NetworkFailure, // no answer: connection refused or dropped, timeout, DNS failure
        BadStatus,      // an HTTP status outside 200-299
        BadContentType, // a content type the manager does not accept
        BadJSON,        // the body is not a JSON object or array (malformed, invalid UTF-8, too deep)
    };

    Code code = NoError;
    QString description;
    int httpStatus = 0;                                                // 0 when no answer came
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError; // Qt's error for the transfer

    bool isError() const { return code != NoError; }
};
