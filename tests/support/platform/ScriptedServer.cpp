/*
 * Records each incoming request, then answers by path. Stalled paths are checked first, then
 * endless ones, then scripted answers, with 404 for anything else. A scripted answer may drop the
 * connection or leave out Content-Type. The loopback URL is built once from the port the system
 * picks.
 */
#include "ScriptedServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

QByteArray ScriptedServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        // Names compare case-insensitively; the first match wins, and a missing header gives an
        // empty value.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ScriptedServer::ScriptedServer(QObject *parent) : QAbstractHttpServer(parent)
{
    // Port 0 lets the system choose a free port.
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool ScriptedServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request record;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        record.method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        record.method = "POST";
        break;
    default:
        record.method = "OTHER";
        break;
    }
    record.path = request.url().path();
    record.query = request.url().query(QUrl::FullyEncoded);
    record.headers = request.headers();
    record.body = request.body();
    m_requests.append(record);

    // Promises bodySize bytes but sends only a "[" byte and never writes more, so the client waits
    // on an open connection.
    if (const auto stalled = m_stalled.constFind(record.path); stalled != m_stalled.cend()) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(*stalled) + "\r\n\r\n[");
        return true;
    }
    if (m_endless.contains(record.path)) {
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Keeps at most about four 64 KiB chunks queued. Each bytesWritten signal tops the buffer
        // up again, so memory stays bounded while the client reads. The chunk length is written in
        // hex, as chunked encoding requires.
        const auto more = [socket] {
            static const QByteArray chunk =
                QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, ' ') + "\r\n";
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < 4 * chunk.size())
                socket->write(chunk);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        return true;
    }
    const auto it = m_answers.constFind(record.path);
    if (it == m_answers.cend()) {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
        return true;
    }
    if (it->drop) {
        // abort closes the socket at once without sending any response bytes.
        socket->abort();
        return true;
    }
    const auto status = static_cast<QHttpServerResponder::StatusCode>(it->status);
    if (it->contentType.isEmpty())
        makeResponder(request, socket).write(it->body, {}, status);
    else
        makeResponder(request, socket).write(it->body, {{"Content-Type", it->contentType}}, status);
    return true;
}

void ScriptedServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
