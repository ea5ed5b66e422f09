#include "studydb/loaders/DateParser.h"

#include <QDateTime>

namespace {

struct DateTimeFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads minDigits to maxDigits digits that are not followed by a further digit.
bool readNumber(const char*& p, const char* end, int minDigits, int maxDigits, int* value)
{
    int digits = 0;
    int number = 0;
    while (p < end && digits < maxDigits && isDigit(*p)) {
        number = number * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    *value = number;
    return digits >= minDigits && !(p < end && isDigit(*p));
}

bool readChar(const char*& p, const char* end, char expected)
{
    if (p == end || *p != expected)
        return false;
    ++p;
    return true;
}

// " h:m" or " h:m:s" up to the end of the text.
bool readTime(const char*& p, const char* end, DateTimeFields* fields)
{
    if (!readChar(p, end, ' ') || !readNumber(p, end, 1, 2, &fields->hour) ||
        !readChar(p, end, ':') || !readNumber(p, end, 1, 2, &fields->minute))
        return false;
    if (p == end)
        return true;
    return readChar(p, end, ':') && readNumber(p, end, 1, 2, &fields->second) && p == end;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool inRange(const DateTimeFields& f)
{
    return f.year >= 1 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
           f.day <= daysInMonth(f.year, f.month) && f.hour <= 23 && f.minute <= 59 &&
           f.second <= 59;
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
qint64 daysFromCivil(int year, int month, int day)
{
    const qint64 y = month <= 2 ? year - 1 : year;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The plain forms of the four formats, read without the toolkit: files hold a
// million of them.
bool parsePlain(const std::string& text, DateTimeFields* f)
{
    const char* p = text.data();
    const char* end = p + text.size();
    if (p + 4 < end && isDigit(p[0]) && isDigit(p[1]) && isDigit(p[2]) && isDigit(p[3]) &&
        p[4] == '-') {
        return readNumber(p, end, 4, 4, &f->year) && readChar(p, end, '-') &&
               readNumber(p, end, 1, 2, &f->month) && readChar(p, end, '-') &&
               readNumber(p, end, 1, 2, &f->day) && readTime(p, end, f) && inRange(*f);
    }
    return readNumber(p, end, 1, 2, &f->month) && readChar(p, end, '/') &&
           readNumber(p, end, 1, 2, &f->day) && readChar(p, end, '/') &&
           readNumber(p, end, 4, 4, &f->year) && readTime(p, end, f) && inRange(*f);
}

// Any other text goes to the toolkit's parser, with a UTC zone appended so that
// the parse does not depend on the local time zone.
bool parseWithToolkit(const std::string& text, qint64* seconds)
{
    const QString utcText = QString::fromStdString(text) + QStringLiteral(" UTC");
    for (const QString& format : DateParser::formats()) {
        const QDateTime date = QDateTime::fromString(utcText, format + QStringLiteral(" t"));
        if (date.isValid()) {
            *seconds = date.toSecsSinceEpoch();
            return true;
        }
    }
    return false;
}

} // namespace

const QStringList& DateParser::formats()
{
    static const QStringList list{QStringLiteral("yyyy-M-d h:m:s"), QStringLiteral("yyyy-M-d h:m"),
                                  QStringLiteral("M/d/yyyy h:m:s"), QStringLiteral("M/d/yyyy h:m")};
    return list;
}

bool DateParser::parse(const std::string& text, qint64* seconds)
{
    DateTimeFields f;
    if (parsePlain(text, &f)) {
        *seconds = daysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 +
                   f.second;
        return true;
    }
    return parseWithToolkit(text, seconds);
}
