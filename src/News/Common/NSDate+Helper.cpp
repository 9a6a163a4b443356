/*
 * Formats dates for display. The public formatters pick a pattern by how far the date lies from
 * Scheduler::now() and pass it through the translations in format(). formatWithPattern then walks
 * the pattern and hands each run of one letter to field(). Relative texts come from
 * relativeWithinDay and fall back to the absolute formatters beyond a day.
 */
#include "NSDate+Helper.h"

#include "Foundation/Scheduler.h"

#include <QCoreApplication>
#include <QLocale>

namespace Dates {

namespace {

const char *const context = "NSDate+Helper";

QString localized(const char *text)
{
    return QCoreApplication::translate(context, text);
}

QString format(const QDateTime &date, const char *pattern)
{
    return formatWithPattern(date, localized(pattern), QLocale());
}

// A translated text with "%d" replaced by the number (substituted, never used as a printf format).
QString withNumber(const char *text, qint64 number)
{
    // Every "%d" in the translation is replaced, so a translation may repeat the number or move
    // it.
    return localized(text).replace(QLatin1String("%d"), QString::number(number));
}

qint64 secondsFromNow(const QDateTime &date)
{
    // The distance is absolute, so a date 90 s in the future reads the same as one 90 s ago;
    // milliseconds are truncated to whole seconds.
    return qAbs(date.msecsTo(Scheduler::now())) / 1000;
}

QString padded(qint64 value, qsizetype width)
{
    // Pads on the left to width digits but never cuts: padded(7, 2) is "07", and padded(2024, 2)
    // stays "2024".
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString field(const QDateTime &local, QChar letter, qsizetype count, const QLocale &locale)
{
    const QDate date = local.date();
    const QTime time = local.time();
    switch (letter.unicode()) {
    case 'y':
    case 'Y':
        // A run of two gives the last two digits (2024 becomes "24"); any other run pads the full
        // year to its length, so "y" gives "2024".
        return count == 2 ? padded(date.year() % 100, 2) : padded(date.year(), count);
    case 'M':
        if (count >= 4)
            return locale.monthName(date.month(), QLocale::LongFormat);
        if (count == 3)
            return locale.monthName(date.month(), QLocale::ShortFormat);
        return padded(date.month(), count);
    case 'L':
        if (count >= 4)
            return locale.standaloneMonthName(date.month(), QLocale::LongFormat);
        if (count == 3)
            return locale.standaloneMonthName(date.month(), QLocale::ShortFormat);
        return padded(date.month(), count);
    case 'd':
        return padded(date.day(), count);
    case 'E':
        return locale.dayName(date.dayOfWeek(), count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
    case 'h':
        // Twelve-hour clock: hours 0 and 12 both show 12, and hour 14 shows 2.
        return padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, count);
    case 'H':
        return padded(time.hour(), count);
    case 'm':
        return padded(time.minute(), count);
    case 's':
        return padded(time.second(), count);
    case 'a':
        return time.hour() < 12 ? locale.amText() : locale.pmText();
    default:
        // Letters with no field are copied as many times as they appear.
        return QString(count, letter);
    }
}

bool isPatternLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace

QString formatWithPattern(const QDateTime &date, const QString &pattern, const QLocale &locale)
{
    // All fields are read from the local time, whatever zone date carries.
    const QDateTime local = date.toLocalTime();
    const QChar quote = QLatin1Char('\'');
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == quote) {
            // Outside quoted text, two quotes in a row give one literal quote.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == quote) { // '' is one quote
                out += quote;
                i += 2;
                continue;
            }
            // Quoted text is copied unchanged up to the closing quote. A doubled quote inside it
            // stays one quote, and an unclosed quote runs to the end of the pattern.
            ++i;
            while (i < pattern.size()) {
                if (pattern.at(i) == quote) {
                    if (i + 1 < pattern.size() && pattern.at(i + 1) == quote) {
                        out += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern.at(i++);
            }
        } else if (isPatternLetter(c)) {
            // A run of the same letter is one field, and its length chooses the form: "MMM" is the
            // short month name, "MMMM" the long one.
            qsizetype count = 1;
            while (i + count < pattern.size() && pattern.at(i + count) == c)
                ++count;
            out += field(local, c, count, locale);
            i += count;
        } else {
            // Anything else, such as ':' or ' ', is copied as it is. For example, "h:mm a" at
            // 14:05 gives "2:05 " followed by the locale's PM text.
            out += c;
            ++i;
        }
    }
    return out;
}

QDateTime dateWithToday()
{
    return Scheduler::now().toLocalTime().date().startOfDay();
}

QDateTime dateAtMidnight(const QDateTime &date)
{
    return date.toLocalTime().date().startOfDay();
}

QString formatTime(const QDateTime &date)
{
    return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "h:mm a"));
}

QString formatDate(const QDateTime &date)
{
    return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "EEEE, LLLL d, YYYY"));
}

QString formatDateWithNoWeek(const QDateTime &date)
{
    return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "LLLL d, YYYY"));
}

QString formatShortTime(const QDateTime &date)
{
    const qint64 n = secondsFromNow(date);
    // 86399 is one day less a second; 431999 is five days less a second.
    if (n <= 86399)
        return formatTime(date);
    if (n <= 431999)
        return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "EEEE"));
    return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "M/d/yy"));
}

QString formatDateTime(const QDateTime &date)
{
    const qint64 n = secondsFromNow(date);
    if (n <= 86399)
        return formatTime(date);
    if (n <= 431999)
        return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "EEE h:mm a"));
    return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "MMM d h:mm a"));
}

QString formatDateTimeWithNoWeek(const QDateTime &date)
{
    if (secondsFromNow(date) <= 86399)
        return formatTime(date);
    return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "MMM d h:mm a"));
}

namespace {

// The relative time within a day, or an empty text beyond.
QString relativeWithinDay(qint64 n)
{
    // Minutes truncate (150 s gives 2 minutes). Hours round to the nearest: 5400 s gives (5400 +
    // 1800) / 3600 = 2 hours.
    if (n <= 1)
        return localized(QT_TRANSLATE_NOOP("NSDate+Helper", "just a moment ago"));
    if (n <= 59)
        return withNumber(QT_TRANSLATE_NOOP("NSDate+Helper", "%d seconds ago"), n);
    if (n <= 119)
        return localized(QT_TRANSLATE_NOOP("NSDate+Helper", "about a minute ago"));
    if (n <= 3599)
        return withNumber(QT_TRANSLATE_NOOP("NSDate+Helper", "%d minutes ago"), n / 60);
    if (n <= 5399)
        return localized(QT_TRANSLATE_NOOP("NSDate+Helper", "about an hour ago"));
    if (n <= 86399)
        return withNumber(QT_TRANSLATE_NOOP("NSDate+Helper", "%d hours ago"), (n + 1800) / 3600);
    // The empty text beyond a day tells the callers to use the absolute formatters.
    return {};
}

} // namespace

QString formatRelativeTime(const QDateTime &date)
{
    const QString text = relativeWithinDay(secondsFromNow(date));
    return text.isEmpty() ? formatDateTime(date) : text;
}

QString formatRelativeTimeWithNoWeek(const QDateTime &date)
{
    const QString text = relativeWithinDay(secondsFromNow(date));
    return text.isEmpty() ? formatDateTimeWithNoWeek(date) : text;
}

QString formatShortRelativeTime(const QDateTime &date)
{
    const qint64 n = secondsFromNow(date);
    if (n <= 59)
        return localized(QT_TRANSLATE_NOOP("NSDate+Helper", "<1m"));
    if (n <= 3599)
        return withNumber(QT_TRANSLATE_NOOP("NSDate+Helper", "%dm"), n / 60);
    if (n <= 86399)
        return withNumber(QT_TRANSLATE_NOOP("NSDate+Helper", "%dh"), (n + 1800) / 3600);
    // Up to a week less a second, days round to the nearest: 129600 s gives (129600 + 43200) /
    // 86400 = 2.
    if (n <= 604799)
        return withNumber(QT_TRANSLATE_NOOP("NSDate+Helper", "%dd"), (n + 43200) / 86400);
    return formatShortTime(date);
}

QString formatDay(const QDateTime &date, const QDate &today, const QDate &yesterday)
{
    // Days are compared as local calendar days, so a date late yesterday is "Yesterday" even when
    // it is less than 24 hours ago.
    const QDate dateDay = date.toLocalTime().date();
    if (dateDay == today)
        return localized(QT_TRANSLATE_NOOP("NSDate+Helper", "Today"));
    if (dateDay == yesterday)
        return localized(QT_TRANSLATE_NOOP("NSDate+Helper", "Yesterday"));
    return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "MMMM d"));
}

QString formatMonth(const QDateTime &date)
{
    return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "MMMM"));
}

QString formatYear(const QDateTime &date)
{
    return format(date, QT_TRANSLATE_NOOP("NSDate+Helper", "yyyy"));
}

int year(const QDateTime &date)
{
    return date.toLocalTime().date().year();
}

int month(const QDateTime &date)
{
    return date.toLocalTime().date().month();
}

int day(const QDateTime &date)
{
    return date.toLocalTime().date().day();
}

bool isToday(const QDateTime &date)
{
    // Both sides are local dates, so "today" ends at local midnight, not 24 hours after now.
    return date.toLocalTime().date() == Scheduler::now().toLocalTime().date();
}

bool isThisYear(const QDateTime &date)
{
    return year(date) == Scheduler::now().toLocalTime().date().year();
}

} // namespace Dates
