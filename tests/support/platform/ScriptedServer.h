#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUrl>

// A small HTTP server on a free loopback port that answers each path as a test scripts it (status,
// content type, body, or a dropped connection) and records every request it receives. For tests of
// the HTTP layer itself, which need answers that no real service gives.
class ScriptedServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QByteArray contentType = "application/json"; // empty: no Content-Type header
        QByteArray body;
        bool drop = false; // close the connection without answering
    };
    struct Request
    {
        QByteArray method;
        QString path;
        QString query; // as sent, percent-encoded
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    explicit ScriptedServer(QObject *parent = nullptr);

    // "http://127.0.0.1:<port>"
    QString baseUrl() const { return m_baseUrl; }
    // Paths without an answer get 404.
    void setAnswer(const QString &path, const Answer &answer) { m_answers.insert(path, answer); }
    void setJson(const QString &path, const QByteArray &json,
                 const QByteArray &contentType = "application/json")
    {
        setAnswer(path, Answer{200, contentType, json, false});
    }

    // The headers of a 200 answer (Content-Length bodySize) and the body's first byte, then nothing
    // more on a connection that stays open: a server that trickles or stalls.
    void setStalled(const QString &path, qint64 bodySize = 1000) { m_stalled.insert(path, bodySize); }
    // A chunked 200 answer that never ends: chunks are written as fast as the client reads them, until
    // it closes the connection.
    void setEndless(const QString &path) { m_endless.insert(path); }

    QList<Request> requests() const { return m_requests; }
    Request lastRequest() const { return m_requests.isEmpty() ? Request() : m_requests.last(); }
    void clearRequests() { m_requests.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QString m_baseUrl;
    QHash<QString, Answer> m_answers;
    QHash<QString, qint64> m_stalled;
    QSet<QString> m_endless;
    QList<Request> m_requests;
};
