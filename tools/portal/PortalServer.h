#pragma once

#include <QAbstractHttpServer>

#include <functional>

// One listening service of the portal: hands every complete request with its connection to the
// handler, which writes the answer itself (or drops the connection).
class PortalServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QHttpServerRequest &, QTcpSocket *)>;

    explicit PortalServer(Handler handler, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
};
