/*
 * Passes each parsed request and its socket to the stored handler and reports every request
 * handled, so the handler writes every answer.
 */
#include "PortalServer.h"

PortalServer::PortalServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler))
{}

bool PortalServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_handler(request, socket);
    return true;
}

void PortalServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Every request is handled in handleRequest.
}
