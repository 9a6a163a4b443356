/*
 * Turns the command line into ClientOptions, or into an early end with text and an exit code.
 * parse gives one QCommandLineParser the client's own options and the options Qt reads itself, so
 * "-style fusion" passes without a fault. --help and --version end at once with exit code 0. A
 * parse error, a stray argument, an empty value or an unlisted window size goes through fault.
 * usage builds its text from the same Options list the parser is given, so the help shows exactly
 * the names that parse accepts.
 */
#include "ClientOptions.h"

#include "UI/Window.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {
const QString kProgram = QStringLiteral("newsclient");

// Writes each phone size as "WxH", so a 390 by 844 size reads "390x844". The help text and the
// window-size fault both show this list, and parse matches the user's text against the same
// format.
QString sizeNames()
{
    QStringList names;
    for (const QSize &size : Window::kPhoneSizes)
        names << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    return names.join(QStringLiteral(", "));
}

// The client's own options. usage and parse each make a fresh instance, and all() sets the order
// they appear in the help text.
struct Options
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and exit.")};
    QCommandLineOption dataDir{QStringLiteral("data-dir"),
                               QStringLiteral("Keep the client's data in DIR (default: NEWSCLIENT_DATA_DIR, "
                                              "else ~/.local/share/newsclient)."),
                               QStringLiteral("DIR")};
    QCommandLineOption windowSize{QStringLiteral("window-size"),
                                  QStringLiteral("Window size, one of %1 (default: the largest that fits "
                                                 "the screen).")
                                      .arg(sizeNames()),
                                  QStringLiteral("WxH")};
    QCommandLineOption exchangeKeyFile{QStringLiteral("exchange-key-file"),
                                       QStringLiteral("Read the exchange key (32 printable characters) "
                                                      "from PATH."),
                                       QStringLiteral("PATH")};
    QCommandLineOption push{QStringLiteral("push"),
                            QStringLiteral("Hand the push payload in FILE (a JSON object) to the client "
                                           "running on the data folder, then exit."),
                            QStringLiteral("FILE")};

    QList<QCommandLineOption> all() const
    {
        return {help, version, dataDir, windowSize, exchangeKeyFile, push};
    }
};

// The options every Qt application takes ("-platform offscreen", "-style fusion", ...), read by
// QApplication itself; they are accepted here and left to it.
QList<QCommandLineOption> toolkitOptions()
{
    QList<QCommandLineOption> options;
    // Options that take a value. Declaring them keeps "-style fusion" from leaving "fusion" behind
    // as a stray argument that parse would refuse.
    for (const char *name : {"platform",
                             "platformpluginpath",
                             "platformtheme",
                             "plugin",
                             "qmljsdebugger",
                             "qwindowgeometry",
                             "geometry",
                             "qwindowicon",
                             "icon",
                             "qwindowtitle",
                             "title",
                             "display",
                             "name",
                             "session",
                             "style",
                             "stylesheet",
                             "fn",
                             "font",
                             "bg",
                             "background",
                             "fg",
                             "foreground",
                             "btn",
                             "button",
                             "im",
                             "inputstyle",
                             "visual",
                             "ncols",
                             "cmap"})
        options << QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    // Toolkit flags that take no value.
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"})
        options << QCommandLineOption(QString::fromLatin1(name));
    return options;
}

// The result for a bad command line: do not run, exit code 2, and, on standard error, the message
// after "newsclient: ", then a blank line and the full usage.
ClientOptions::Parsed fault(const QString &message)
{
    return {false, 2,
            kProgram + QStringLiteral(": ") + message + QStringLiteral("\n\n") + ClientOptions::usage(),
            true};
}
} // namespace

QString ClientOptions::usage()
{
    const Options options;
    QString text = QStringLiteral("Usage: newsclient [options]\n"
                                  "A news reader for games and e-sports.\n\nOptions:\n");
    for (const QCommandLineOption &option : options.all()) {
        QStringList names;
        for (const QString &name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            left += QLatin1Char(' ') + option.valueName();
        // A single-letter name gets one dash and any longer name gets two. The left column is
        // left-justified to 26 characters without being cut, so "-h, --help" (10 characters) is
        // followed by 16 spaces, then two more spaces before the description.
        text += QStringLiteral("  %1  %2\n").arg(left, -26).arg(option.description());
    }
    return text;
}

ClientOptions::Parsed ClientOptions::parse(const QStringList &arguments, ClientOptions &options)
{
    const Options known;
    QCommandLineParser parser;
    // Options after a positional argument are still read as options. Because help is checked
    // before stray arguments, "newsclient stray --help" prints the help instead of a fault.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // "-platform" is one option, as Qt reads it, never the letters p, l, a, ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(known.all());
    parser.addOptions(toolkitOptions());
    // parse, unlike process, does not exit the program. An unknown option or a value-taking option
    // with no value comes back as errorText.
    if (!parser.parse(arguments))
        return fault(parser.errorText());
    // --help wins over --version, and both win over every later check.
    if (parser.isSet(known.help))
        return {false, 0, usage(), false};
    if (parser.isSet(known.version))
        return {false, 0,
                kProgram + QLatin1Char(' ') + QStringLiteral(NEWSCLIENT_VERSION) + QLatin1Char('\n'), false};
    if (!parser.positionalArguments().isEmpty())
        return fault(
            QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));

    ClientOptions read;
    // An option given twice takes its last value.
    const auto value = [&parser](const QCommandLineOption &option) {
        const QStringList values = parser.values(option);
        return values.isEmpty() ? QString() : values.constLast();
    };
    // An option given with an empty value ("--data-dir=") is refused. Otherwise the empty string
    // would be read the same as an absent option, and the default would be used without notice.
    for (const QCommandLineOption *option : {&known.dataDir, &known.exchangeKeyFile, &known.push}) {
        if (parser.isSet(*option) && value(*option).isEmpty())
            return fault(QStringLiteral("--%1 needs a value.").arg(option->names().constFirst()));
    }
    read.dataDir = value(known.dataDir);
    read.exchangeKeyFile = value(known.exchangeKeyFile);
    read.pushFile = value(known.push);
    if (parser.isSet(known.windowSize)) {
        const QString text = value(known.windowSize);
        // Only an exact, case-sensitive match with a listed size is taken, so "390X844" fails.
        for (const QSize &size : Window::kPhoneSizes) {
            if (text == QStringLiteral("%1x%2").arg(size.width()).arg(size.height()))
                read.windowSize = size;
        }
        // read.windowSize starts as an invalid QSize and stays invalid unless one of the listed
        // sizes matched.
        if (!read.windowSize.isValid())
            return fault(QStringLiteral("--window-size takes one of %1, not '%2'.").arg(sizeNames(), text));
    }
    // The caller's options are written only here. On any fault, --help or --version, they keep
    // whatever they held before the call.
    options = read;
    // The default Parsed: run the client, exit code 0, no output.
    return {};
}
