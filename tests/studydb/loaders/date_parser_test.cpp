#include "studydb/loaders/DateParser.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The toolkit's own reading of the four formats, in order, with the process in
// UTC (as every test runs): what the loader must agree with.
bool toolkitParse(const std::string& text, qint64* seconds)
{
    for (const QString& format : DateParser::formats()) {
        const QDateTime date = QDateTime::fromString(QString::fromStdString(text), format);
        if (date.isValid()) {
            *seconds = date.toSecsSinceEpoch();
            return true;
        }
    }
    return false;
}

const char* const texts[] = {
    "2010-4-1 8:00",
    "2010-04-01 08:00:00",
    "2010-4-1 8:0",
    "2010-4-1 8:00:5",
    "2010-12-31 23:59:59",
    "2012-2-29 8:00",
    "1900-1-1 0:00",
    "9999-12-31 23:59:59",
    "2010-04-1 12:3",
    "4/1/2010 8:00",
    "04/01/2010 08:00:00",
    "12/31/2010 23:59",
    "2/29/2012 0:00:00",
    "2040-6-1 12:00",
    "1969-12-31 23:59:59",
    // Refused: no time, wrong ranges, other shapes.
    "2010-4-1",
    "2010-04-01",
    "2010-4-1 8",
    "2010-4-1 24:00",
    "2010-2-30 8:00",
    "2010-2-29 8:00",
    "2010-13-1 8:00",
    "2010-0-1 8:00",
    "2010-4-0 8:00",
    "2010-4-1 8:60",
    "2010-4-1 08:00:60",
    "10-4-1 8:00",
    "20100-4-1 8:00",
    "0000-1-1 0:0",
    "2010-004-1 8:00",
    "2010-4-1 008:00",
    "2010-4-1  8:00",
    "2010-4-1 8: 00",
    "2010- 4-1 8:00",
    "2010-4-1T8:00",
    "2010-4-1 8:00:00.5",
    "2010-4-1 8:00:",
    "2010-4-1 8:00:00:00",
    "2010-4-1 08:00:000",
    "+2010-4-1 8:00",
    "-2010-4-1 8:00",
    "2010-1-1 -1:00",
    "4/1/10 8:00",
    "13/1/2010 1:00",
    "1/32/2010 1:00",
    "4/31/2010 1:00",
    "4-1-2010 8:00",
    "2010/4/1 8:00",
    "",
    "date",
    "Activation",
    "2010-4-1 8:00 ",
    // Shapes only the toolkit's parser reads.
    "2010-1-1 +1:00",
};

TEST(DateParserTest, AgreesWithTheToolkitOnEveryFormat)
{
    for (const char* text : texts) {
        qint64 expected = -1;
        qint64 parsed = -1;
        const bool valid = toolkitParse(text, &expected);
        EXPECT_EQ(valid, DateParser::parse(text, &parsed)) << "[" << text << "]";
        if (valid) {
            EXPECT_EQ(expected, parsed) << "[" << text << "]";
        }
    }
}

TEST(DateParserTest, SecondsAreUtcAndSixtyFourBit)
{
    qint64 seconds = 0;
    ASSERT_TRUE(DateParser::parse("2010-4-1 8:00", &seconds));
    EXPECT_EQ(1270108800, seconds);
    ASSERT_TRUE(DateParser::parse("4/1/2010 8:00:00", &seconds));
    EXPECT_EQ(1270108800, seconds);
    ASSERT_TRUE(DateParser::parse("2040-1-1 0:00", &seconds));
    EXPECT_EQ(Q_INT64_C(2208988800), seconds);
}

// A machine in a time zone with daylight saving reads the same seconds, also for
// a time that does not exist there (the spring-forward hour) and for a shape the
// toolkit's parser reads.
TEST(DateParserTest, LocalTimeZoneDoesNotMatter)
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // Without the zone's data the C library silently falls back to UTC, and the
    // test would prove nothing.
    std::time_t summer = 1277985600;
    std::tm local{};
    localtime_r(&summer, &local);
    if (local.tm_gmtoff != 7200) {
        qputenv("TZ", "UTC");
        tzset();
        GTEST_SKIP() << "no time-zone data for Europe/Berlin on this machine (install tzdata)";
    }
    qint64 gap = 0;
    qint64 plain = 0;
    qint64 odd = 0;
    const bool gapParsed = DateParser::parse("2010-3-28 2:30", &gap);
    const bool plainParsed = DateParser::parse("7/1/2010 12:00", &plain);
    const bool oddParsed = DateParser::parse("2010-3-28 +2:30", &odd);
    qputenv("TZ", "UTC");
    tzset();
    ASSERT_TRUE(gapParsed);
    ASSERT_TRUE(plainParsed);
    ASSERT_TRUE(oddParsed);
    EXPECT_EQ(1269743400, gap);
    EXPECT_EQ(1277985600, plain);
    EXPECT_EQ(1269743400, odd);
}

} // namespace
