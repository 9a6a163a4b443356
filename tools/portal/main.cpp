// The stand-in portal as a program: serves the sample data until it is stopped (SIGTERM or SIGINT).
#include "Portal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected socket pair: the signal handler writes into end 1 and a notifier on end 0 wakes the
// event loop. Both stay -1 when socketpair fails, and then no handler is installed.
int signalPipe[2] = {-1, -1};

// Only write(2) runs in the handler, since it is async-signal-safe; the quit itself happens later
// on the event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("portal");

    QCommandLineParser parser;
    parser.setApplicationDescription("Local stand-in of the news portal's services, on 127.0.0.1.");
    parser.addHelpOption();
    QCommandLineOption portBase(
        "port-base", "First port; the services take it and the next ten (default 8801).", "N", "8801");
    parser.addOption(portBase);
    QCommandLineOption keyFile("exchange-key-file",
                               "File holding the 32-byte key of the exchange orders' sign (without it every "
                               "exchange is refused).",
                               "PATH");
    parser.addOption(keyFile);
    parser.process(app);

    bool ok = false;
    const uint base = parser.value(portBase).toUInt(&ok);
    // The last service takes base + ServiceCount - 1, so that port must fit in 16 bits as well.
    // Text that is not a number, or 0, is refused with exit status 2.
    if (!ok || base == 0 || base + Portal::ServiceCount - 1 > 65535) {
        std::fprintf(stderr, "portal: --port-base needs a port from 1 to %d\n",
                     65535 - Portal::ServiceCount + 1);
        return 2;
    }

    Portal portal;
    // A portal that fails to start ends the program with status 1 before anything is printed.
    if (!portal.start(quint16(base)))
        return 1;
    // A key file that fails to load does not stop the portal; it keeps running and only refuses
    // exchanges.
    if (parser.isSet(keyFile)) {
        QString fault;
        if (!portal.loadExchangeKeyFile(parser.value(keyFile), &fault))
            std::fprintf(stderr, "portal: exchange key file %s; every exchange is refused\n",
                         qPrintable(fault));
    }
    // One line per service: its name padded to 8 characters, then its base URL. The flush lets a
    // process reading the pipe see the lines at once.
    for (int i = 0; i < Portal::ServiceCount; ++i) {
        const auto service = Portal::Service(i);
        std::printf("%-8s %s\n", qPrintable(Portal::serviceName(service)),
                    qPrintable(portal.baseUrl(service)));
    }
    std::fflush(stdout);

    // Without the socket pair the portal still runs, but SIGTERM and SIGINT keep their default
    // action and end it without the stop below.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART resumes system calls that the signal interrupts instead of failing them.
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }
    const int result = app.exec();
    // Reached only after the event loop quits, so the services stop before the program exits.
    portal.stop();
    return result;
}
