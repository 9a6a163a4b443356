// Reading a 5 MB JSON answer: the strict reader of the HTTP layer (Json::parse) against Qt's
// QJsonDocument::fromJson on the same bytes (the floor: the reader's time before it was made
// strict), the two ways of being strict (validate with simdjson then let Qt read, or build the Qt
// values from simdjson's document), and the longest the main loop stalls while HTTPSessionManager
// receives and parses such an answer (it parses on a worker thread). Json::parse validates beside
// Qt's reader for texts this large.
//
// Goal: Json::parse within Qt's reader time; the main loop never stalls for a whole parse.
// Run: build/bench/bench_json

#include "Foundation/Json.h"
#include "Network/HTTPSessionManager.h"
#include "ScriptedServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A news list of about size bytes: Chinese titles, URLs, numbers, bools, nulls.
QByteArray newsList(qsizetype size)
{
    const QByteArray row =
        R"({"aid":"123456","title":"英雄联盟全球总决赛 第三日 赛况回顾：强队晋级","typeid":12,"click":34567,)"
        R"("litpic":"http://img.example.com/uploads/allimg/201412/1-1412141A312.jpg",)"
        R"("description":"赛事简介，包含一些中文和 English words.","pubdate":1418543210,"showtype":1,)"
        R"("pics":["http://a/1.jpg","http://a/2.jpg"],"score":4.5,"hot":true,"tag":null})";
    QByteArray body = R"({"code":1,"list":[)" + row;
    while (body.size() < size)
        body += ',' + row;
    return body + "]}";
}

// The Qt value of a simdjson element: the other way of being strict, measured here.
QJsonValue toQt(simdjson::dom::element element)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::ARRAY: {
        QJsonArray array;
        for (simdjson::dom::element child : simdjson::dom::array(element))
            array.append(toQt(child));
        return array;
    }
    case Type::OBJECT: {
        QJsonObject object;
        for (simdjson::dom::key_value_pair member : simdjson::dom::object(element))
            object.insert(QString::fromUtf8(member.key.data(), qsizetype(member.key.size())),
                          toQt(member.value));
        return object;
    }
    case Type::INT64:
        return QJsonValue(qint64(int64_t(element)));
    case Type::UINT64:
        return QJsonValue(double(uint64_t(element)));
    case Type::DOUBLE:
        return QJsonValue(double(element));
    case Type::STRING: {
        const std::string_view text = element;
        return QJsonValue(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    case Type::BOOL:
        return QJsonValue(bool(element));
    case Type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    }
    return {};
}

// Median milliseconds of runs calls of f.
template <typename F> double medianMs(int runs, F f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The longest gap between passes of the main loop (a 1 ms timer) while one GET of the answer runs.
double longestMainLoopStall(const QByteArray &body, bool &succeeded)
{
    ScriptedServer server;
    server.setJson("/list", body);
    HTTPSessionManager manager{QUrl(server.baseUrl())};
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    bool done = false;
    succeeded = false;
    manager.GET(
        "list", {},
        [&](HTTPTask *, const QJsonValue &answer) {
            done = true;
            succeeded = answer.isObject();
        },
        [&](HTTPTask *, const HTTPError &) { done = true; });
    ticker.start();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(longest) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray body = newsList(5 * 1024 * 1024);
    QByteArray padded;
    padded.reserve(body.size() + Json::readPadding);
    padded.append(body);
    const int runs = 15;

    if (Json::parse(body).isUndefined() || QJsonDocument::fromJson(body).isNull()) {
        std::fprintf(stderr, "bench_json: the test answer does not parse\n");
        return 1;
    }
    simdjson::dom::parser parser; // kept across runs, as the HTTP layer keeps one per thread
    const double qt = medianMs(runs, [&] { (void)QJsonDocument::fromJson(body); });
    const double strict = medianMs(runs, [&] { (void)Json::parse(padded); });
    const double validateOnly =
        medianMs(runs, [&] { (void)parser.parse(padded.constData(), size_t(padded.size()), false); });
    const double validateThenQt = medianMs(runs, [&] {
        if (!parser.parse(padded.constData(), size_t(padded.size()), false).error())
            (void)QJsonDocument::fromJson(body);
    });
    const double build = medianMs(runs, [&] {
        simdjson::dom::element root;
        if (!parser.parse(padded.constData(), size_t(padded.size()), false).get(root))
            (void)toQt(root);
    });

    bool succeeded = false;
    longestMainLoopStall(body, succeeded); // warm-up: connection, thread pool
    const double stall = longestMainLoopStall(body, succeeded);
    if (!succeeded) {
        std::fprintf(stderr, "bench_json: the GET of the answer failed\n");
        return 1;
    }

    std::printf("JSON answer of %.1f MB, median of %d runs\n\n", double(body.size()) / 1e6, runs);
    std::printf("  Qt QJsonDocument::fromJson (floor, not strict)       %8.1f ms\n", qt);
    std::printf("  Json::parse (validation beside Qt's reader)          %8.1f ms\n", strict);
    std::printf("  simdjson validation, then Qt's reader                %8.1f ms\n", validateThenQt);
    std::printf("  Qt values built from simdjson's document             %8.1f ms\n", build);
    std::printf("  simdjson validation alone                            %8.1f ms\n", validateOnly);
    std::printf("\nparse: %.1f ms, goal <= %.1f ms (Qt's reader): %s (%.2fx)\n", strict, qt,
                strict <= qt ? "goal met" : "goal missed", strict / qt);
    std::printf("main loop while HTTPSessionManager reads the answer: longest stall %.1f ms, goal < %.1f ms "
                "(a whole parse on the main thread): %s\n",
                stall, qt, stall < qt ? "goal met" : "goal missed");
    return 0;
}
