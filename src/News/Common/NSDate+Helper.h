#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Formatting of dates for display, in the local time zone and the default locale.
//
// Format texts are date patterns in the common field-letter form ("h:mm a", "EEEE, LLLL d, yyyy":
// y year, M month, L stand-alone month, d day, E weekday, h and H hour, m minute, s second, a AM/PM,
// quoted text 'like this'). Every format text, and every relative-time text, is first looked up in
// the translations under the context "NSDate+Helper"; the text itself is used when there is none.
//
// "Now" is Scheduler::now(); the elapsed time n below is the absolute distance of the date from now,
// in whole seconds. Divisions truncate.
namespace Dates {

// Today (respectively the date) at the start of its day.
QDateTime dateWithToday();
QDateTime dateAtMidnight(const QDateTime &date);

QString formatTime(const QDateTime &date);           // "h:mm a"
QString formatDate(const QDateTime &date);           // "EEEE, LLLL d, YYYY"
QString formatDateWithNoWeek(const QDateTime &date); // "LLLL d, YYYY"
QString formatShortTime(const QDateTime &date); // formatTime within a day, "EEEE" within 5 days, "M/d/yy"
QString formatDateTime(const QDateTime &date);  // formatTime, "EEE h:mm a", "MMM d h:mm a"
QString formatDateTimeWithNoWeek(const QDateTime &date); // formatTime within a day, "MMM d h:mm a"

// "just a moment ago", "%d seconds ago", "about a minute ago", "%d minutes ago", "about an hour ago",
// "%d hours ago" within a day; formatDateTime (respectively formatDateTimeWithNoWeek) beyond.
QString formatRelativeTime(const QDateTime &date);
QString formatRelativeTimeWithNoWeek(const QDateTime &date);
// "<1m", "%dm", "%dh", "%dd" within a week; formatShortTime beyond.
QString formatShortRelativeTime(const QDateTime &date);

// "Today" when the date's day is today, "Yesterday" when it is yesterday, else "MMMM d".
QString formatDay(const QDateTime &date, const QDate &today, const QDate &yesterday);
QString formatMonth(const QDateTime &date); // "MMMM"
QString formatYear(const QDateTime &date);  // "yyyy"

int year(const QDateTime &date);
int month(const QDateTime &date);
int day(const QDateTime &date);
bool isToday(const QDateTime &date);
bool isThisYear(const QDateTime &date);

// The date formatted with a pattern of the form above, in the given locale. "Y" (the year of the
// week-numbering calendar elsewhere) gives the calendar year here, so that the last days of December
// never show the next year.
QString formatWithPattern(const QDateTime &date, const QString &pattern, const QLocale &locale);

} // namespace Dates
