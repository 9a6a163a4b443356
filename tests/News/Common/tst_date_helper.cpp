/*
 * Checks the date-text helpers in Dates against one fixed late-December moment, and against times
 * set relative to Scheduler::now() under a VirtualClock so that each elapsed-time threshold can be
 * hit to the second. initTestCase pins the default locale to US English, and every literal
 * expectation depends on that running first. Beyond a day, relative texts are compared with
 * formatWithPattern using the pattern the helper should choose, so formatWithPattern is the
 * reference the later tests rely on. The last test installs an in-code translator to show that the
 * helpers look up their wording and patterns in the NSDate+Helper context on every call.
 */
#include "Common/NSDate+Helper.h"
#include "Foundation/Scheduler.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>
#include <QTranslator>

namespace {
// A translation table held in code: a few entries of the "NSDate+Helper" context.
class TableTranslator : public QTranslator
{
public:
    // Maps a source text to its translation; a text with no entry yields a null string, which Qt
    // treats as untranslated, so the caller keeps the English source text.
    QHash<QString, QString> entries;
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Only the helper's own context is answered, so anything Qt or other code translates under
        // another context passes through unchanged.
        if (qstrcmp(context, "NSDate+Helper") != 0)
            return {};
        return entries.value(QString::fromUtf8(sourceText));
    }
    // Reports emptiness from the table, so the translator counts as non-empty once entries are
    // filled in, as they are before installation below.
    bool isEmpty() const override { return entries.isEmpty(); }
};

// Monday 30 December 2024, 15:05:09 local time: in the week-numbering calendar already 2025.
const QDateTime lateDecember(QDate(2024, 12, 30), QTime(15, 5, 9));
} // namespace

class TestDateHelper : public QObject
{
    Q_OBJECT
private slots:
    // QLocale() in the tests reads this default back, and the AM/PM markers, English names and
    // M/d/yy order in the expectations all come from it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void fixedFormats()
    {
        // Hour 15 prints as 3 PM; the next two rows pin the 12-hour edges, where hour 0 prints as
        // 12 AM and hour 12 as 12 PM.
        QCOMPARE(Dates::formatTime(lateDecember), QStringLiteral("3:05 PM"));
        QCOMPARE(Dates::formatTime(QDateTime(QDate(2024, 1, 2), QTime(0, 7))), QStringLiteral("12:07 AM"));
        QCOMPARE(Dates::formatTime(QDateTime(QDate(2024, 1, 2), QTime(12, 0))), QStringLiteral("12:00 PM"));
        // The calendar year, not the week-numbering year.
        QCOMPARE(Dates::formatDate(lateDecember), QStringLiteral("Monday, December 30, 2024"));
        // The translation test below keys this pattern as 'LLLL d, YYYY', yet the year still reads
        // 2024 here.
        QCOMPARE(Dates::formatDateWithNoWeek(lateDecember), QStringLiteral("December 30, 2024"));
        QCOMPARE(Dates::formatMonth(lateDecember), QStringLiteral("December"));
        QCOMPARE(Dates::formatYear(lateDecember), QStringLiteral("2024"));
        // Plain ints, with the month counted from 1.
        QCOMPARE(Dates::year(lateDecember), 2024);
        QCOMPARE(Dates::month(lateDecember), 12);
        QCOMPARE(Dates::day(lateDecember), 30);
    }

    void standAloneAndFormattingMonthNames()
    {
        // Russian tells the stand-alone month name (LLLL) from the one inside a date (MMMM).
        const QLocale russian(QLocale::Russian);
        // LLLL asks for the stand-alone form, so the expected text comes from standaloneMonthName
        // rather than a literal.
        QCOMPARE(Dates::formatWithPattern(lateDecember, QStringLiteral("LLLL"), russian),
                 russian.standaloneMonthName(12));
        QCOMPARE(Dates::formatWithPattern(lateDecember, QStringLiteral("d MMMM"), russian),
                 QStringLiteral("30 ") + russian.monthName(12));
        // Guards the test itself: if both forms were equal in this locale, the two checks above
        // could not tell LLLL from MMMM.
        QVERIFY(russian.standaloneMonthName(12) != russian.monthName(12));
    }

    void patternFields_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // yy keeps the last two digits of 2024, and single letters add no padding.
        QTest::newRow("short date") << "M/d/yy"
                                    << "12/30/24";
        // HH is the 24-hour clock, so 15 stays 15, and mm and ss pad 5 and 9 to 05 and 09.
        QTest::newRow("padded") << "yyyy-MM-dd HH:mm:ss"
                                << "2024-12-30 15:05:09";
        // Three letters give the abbreviated weekday and month names.
        QTest::newRow("short names") << "EEE MMM d"
                                     << "Mon Dec 30";
        // Quoted text is copied, and two quotes in a row give one literal quote, so 'o''clock'
        // prints as o'clock.
        QTest::newRow("quoted text") << "h 'o''clock' a"
                                     << "3 o'clock PM";
        // Letters inside quotes, such as the d in Today and the a in at, are not read as fields.
        QTest::newRow("quoted letters") << "'Today at' h"
                                        << "Today at 3";
        // Characters outside the pattern letters pass through as text without quoting.
        QTest::newRow("Chinese literals") << "yyyy年M月d日"
                                          << "2024年12月30日";
    }
    void patternFields()
    {
        QFETCH(QString, pattern);
        // QLocale() here is the US English default that initTestCase set.
        QTEST(Dates::formatWithPattern(lateDecember, pattern, QLocale()), "text");
    }

    void relativeTime_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");    // empty: the date-time pattern below
        QTest::addColumn<QString>("pattern"); // of formatDateTime beyond a day
        // Under 2 seconds the wording is fixed; from 60 and from 3600 seconds a one-unit "about"
        // wording holds until the count would reach two.
        QTest::newRow("0") << qint64(0) << "just a moment ago"
                           << "";
        QTest::newRow("1") << qint64(1) << "just a moment ago"
                           << "";
        QTest::newRow("2") << qint64(2) << "2 seconds ago"
                           << "";
        QTest::newRow("59") << qint64(59) << "59 seconds ago"
                            << "";
        QTest::newRow("60") << qint64(60) << "about a minute ago"
                            << "";
        QTest::newRow("119") << qint64(119) << "about a minute ago"
                             << "";
        // Minutes are truncated: 3599 s is 59.98 minutes and prints 59.
        QTest::newRow("120") << qint64(120) << "2 minutes ago"
                             << "";
        QTest::newRow("3599") << qint64(3599) << "59 minutes ago"
                              << "";
        QTest::newRow("3600") << qint64(3600) << "about an hour ago"
                              << "";
        QTest::newRow("5399") << qint64(5399) << "about an hour ago"
                              << "";
        // Hours round to nearest: 5399 s is 1.4997 h and stays about an hour, 5400 s is 1.5 h and
        // gives 2, 8999 s gives 2 and 9000 s (2.5 h) gives 3.
        QTest::newRow("5400") << qint64(5400) << "2 hours ago"
                              << "";
        QTest::newRow("8999") << qint64(8999) << "2 hours ago"
                              << "";
        QTest::newRow("9000") << qint64(9000) << "3 hours ago"
                              << "";
        QTest::newRow("86399") << qint64(86399) << "24 hours ago"
                               << "";
        // From a full day the text is a formatted date: the weekday and time up to 431999 s, which
        // is one second under five days, then the month and day from 432000 s.
        QTest::newRow("86400") << qint64(86400) << ""
                               << "EEE h:mm a";
        QTest::newRow("431999") << qint64(431999) << ""
                                << "EEE h:mm a";
        QTest::newRow("432000") << qint64(432000) << ""
                                << "MMM d h:mm a";
        // A date 30 seconds in the future still reads as 30 seconds ago.
        QTest::newRow("future 30") << qint64(-30) << "30 seconds ago"
                                   << "";
    }
    void relativeTime()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        // The helpers read the same virtual time as the date's base, so each row lands exactly on
        // its threshold.
        VirtualClock clock;
        const QDateTime date = Scheduler::now().addSecs(-secondsAgo);
        // An empty text column means the expected answer is the date formatted with the row's
        // pattern.
        const QString expected = text.isEmpty() ? Dates::formatWithPattern(date, pattern, QLocale()) : text;
        QCOMPARE(Dates::formatRelativeTime(date), expected);
        // formatDateTime shares the day-and-beyond patterns, but under a day it shows the clock
        // time instead of the elapsed wording.
        QCOMPARE(Dates::formatDateTime(date), text.isEmpty() ? expected : Dates::formatTime(date));
        // Without the week, beyond a day it is always the month and day.
        QCOMPARE(Dates::formatRelativeTimeWithNoWeek(date),
                 text.isEmpty() ? Dates::formatWithPattern(date, QStringLiteral("MMM d h:mm a"), QLocale())
                                : text);
    }

    void shortRelativeTime_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text"); // empty: "M/d/yy"
        // Minutes are truncated (3599 s gives 59m), while hours and days round to nearest (5400 s
        // gives 2h, 129600 s or 1.5 days gives 2d); 604799 s still rounds to 7d, and a full week,
        // 604800 s, switches to M/d/yy.
        QTest::newRow("0") << qint64(0) << "<1m";
        QTest::newRow("59") << qint64(59) << "<1m";
        QTest::newRow("60") << qint64(60) << "1m";
        QTest::newRow("3599") << qint64(3599) << "59m";
        QTest::newRow("3600") << qint64(3600) << "1h";
        QTest::newRow("5399") << qint64(5399) << "1h";
        QTest::newRow("5400") << qint64(5400) << "2h";
        QTest::newRow("86399") << qint64(86399) << "24h";
        QTest::newRow("86400") << qint64(86400) << "1d";
        QTest::newRow("129599") << qint64(129599) << "1d";
        QTest::newRow("129600") << qint64(129600) << "2d";
        QTest::newRow("604799") << qint64(604799) << "7d";
        QTest::newRow("604800") << qint64(604800) << "";
    }
    void shortRelativeTime()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        VirtualClock clock;
        const QDateTime date = Scheduler::now().addSecs(-secondsAgo);
        QCOMPARE(Dates::formatShortRelativeTime(date),
                 text.isEmpty() ? Dates::formatWithPattern(date, QStringLiteral("M/d/yy"), QLocale()) : text);
    }

    void shortTimeThresholds_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("pattern");
        // formatShortTime shows the clock time under a day, the full weekday name under five days
        // and the short date after that.
        QTest::newRow("86399") << qint64(86399) << "h:mm a";
        QTest::newRow("86400") << qint64(86400) << "EEEE";
        QTest::newRow("431999") << qint64(431999) << "EEEE";
        QTest::newRow("432000") << qint64(432000) << "M/d/yy";
    }
    void shortTimeThresholds()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, pattern);
        VirtualClock clock;
        const QDateTime date = Scheduler::now().addSecs(-secondsAgo);
        QCOMPARE(Dates::formatShortTime(date), Dates::formatWithPattern(date, pattern, QLocale()));
        // formatDateTimeWithNoWeek has only two cases, split at the same one-day mark.
        QCOMPARE(Dates::formatDateTimeWithNoWeek(date),
                 Dates::formatWithPattern(
                     date, secondsAgo <= 86399 ? QStringLiteral("h:mm a") : QStringLiteral("MMM d h:mm a"),
                     QLocale()));
    }

    void elapsedFollowsTheVirtualClock()
    {
        VirtualClock clock;
        const QDateTime date = Scheduler::now().addMSecs(-1999); // 1.999 s: one whole second
        QCOMPARE(Dates::formatRelativeTime(date), QStringLiteral("just a moment ago"));
        // One more millisecond makes exactly 2 s and the wording changes, so the helper reads the
        // advanced virtual time on each call.
        clock.advance(1);
        QCOMPARE(Dates::formatRelativeTime(date), QStringLiteral("2 seconds ago"));
        // 60 s have now elapsed.
        clock.advance(58'000);
        QCOMPARE(Dates::formatRelativeTime(date), QStringLiteral("about a minute ago"));
        // 3 h 1 min have now elapsed, which rounds to 3h.
        clock.advance(3 * 3600'000);
        QCOMPARE(Dates::formatShortRelativeTime(date), QStringLiteral("3h"));
    }

    void dayNames()
    {
        const QDate today(2024, 12, 30);
        const QDate yesterday = today.addDays(-1);
        // Today and yesterday come from the caller, so the clock plays no part; the same day one
        // year back matches neither and prints its month and day without a year.
        QCOMPARE(Dates::formatDay(lateDecember, today, yesterday), QStringLiteral("Today"));
        QCOMPARE(Dates::formatDay(lateDecember.addDays(-1), today, yesterday), QStringLiteral("Yesterday"));
        QCOMPARE(Dates::formatDay(lateDecember.addDays(-2), today, yesterday), QStringLiteral("December 28"));
        QCOMPARE(Dates::formatDay(lateDecember.addYears(-1), today, yesterday),
                 QStringLiteral("December 30"));
    }

    void todayAndMidnight()
    {
        VirtualClock clock;
        const QDateTime now = Scheduler::now();
        // Whole calendar dates are compared with the virtual now, so the same day a year earlier
        // is not today.
        QVERIFY(Dates::isToday(now));
        QVERIFY(!Dates::isToday(now.addDays(-1)));
        QVERIFY(!Dates::isToday(now.addYears(-1)));
        QVERIFY(Dates::isThisYear(now));
        QVERIFY(!Dates::isThisYear(now.addYears(1)));
        QCOMPARE(Dates::dateWithToday(), QDateTime(now.date(), QTime(0, 0)));
        QCOMPARE(Dates::dateAtMidnight(lateDecember), QDateTime(QDate(2024, 12, 30), QTime(0, 0)));
    }

    void textsGoThroughTheTranslations()
    {
        TableTranslator translator;
        // The first entry replaces formatTime's pattern, the second is the elapsed-seconds
        // template, and the fourth is keyed by formatDateWithNoWeek's untranslated pattern text.
        translator.entries = {{"h:mm a", "HH:mm"},
                              {"%d seconds ago", "%d 秒前 %s %n"},
                              {"Today", "今天"},
                              {"LLLL d, YYYY", "yyyy年M月d日"}};
        QVERIFY(QCoreApplication::installTranslator(&translator));
        VirtualClock clock;
        QCOMPARE(Dates::formatTime(lateDecember), QStringLiteral("15:05"));
        QCOMPARE(Dates::formatDateWithNoWeek(lateDecember), QStringLiteral("2024年12月30日"));
        // The number is put in as text; the rest of the translation is never a printf format.
        QCOMPARE(Dates::formatRelativeTime(Scheduler::now().addSecs(-30)), QStringLiteral("30 秒前 %s %n"));
        // formatDay's word for today goes through the same context; an empty yesterday is enough
        // here because the date matches today.
        QCOMPARE(Dates::formatDay(lateDecember, lateDecember.date(), {}), QStringLiteral("今天"));
        // Texts without an entry stay as they are.
        QCOMPARE(Dates::formatRelativeTime(Scheduler::now().addSecs(-90)),
                 QStringLiteral("about a minute ago"));
        // Output is English again on the next call, so the translations are not cached; the
        // translator lives on the stack and has to be removed before it is destroyed.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(Dates::formatTime(lateDecember), QStringLiteral("3:05 PM"));
    }
};

QTEST_MAIN(TestDateHelper)
#include "tst_date_helper.moc"
