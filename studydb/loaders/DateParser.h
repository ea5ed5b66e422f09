#pragma once

#include <QStringList>
#include <QtGlobal>

#include <string>

// The dates and times of capture-history files, read as UTC so that times do not
// depend on the machine's time zone or its daylight-saving switches.
class DateParser {
public:
    // Tried in this order: "yyyy-M-d h:m:s", "yyyy-M-d h:m", "M/d/yyyy h:m:s",
    // "M/d/yyyy h:m" (yyyy a four-digit year, M month, d day, h hour 0 to 23, m
    // minute, s second, each of them one or two digits). A date without a time
    // does not parse.
    static const QStringList& formats();

    // The seconds since 1970-01-01 00:00 UTC of the first format that reads the
    // whole text as the toolkit's date parser does; false when none does.
    static bool parse(const std::string& text, qint64* seconds);
};
