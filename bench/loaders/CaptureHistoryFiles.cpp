/*
 * Writes one synthetic study of tags in two comma-separated layouts, one line per tag and site or
 * one line per tag. Each tag's row is made once and goes to both files, so that they agree. One
 * random stream serves the whole run in tag order, so an extra draw for one tag shifts the values
 * of those after it.
 */
#include "bench/loaders/CaptureHistoryFiles.h"

#include <QFile>

#include <cstdio>
#include <ctime>

namespace bench {

namespace {

struct Cell {
    int code;
    std::string date;
};

struct TagRow {
    std::string release, lot, code, activation, releaseDate;
    Cell cells[siteCount];
};

} // namespace

// Reads the seconds as UTC, so the text does not depend on the machine's time zone. 1270108800
// gives 2010-4-1 8:00:00, or 4/1/2010 8:00 month first, which drops the seconds.
std::string formatDate(long long seconds, bool monthFirst)
{
    const time_t t = static_cast<time_t>(seconds);
    tm parts{};
    gmtime_r(&t, &parts);
    char text[64];
    if (monthFirst)
        std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d", parts.tm_mon + 1, parts.tm_mday,
                      parts.tm_year + 1900, parts.tm_hour, parts.tm_min);
    else
        std::snprintf(text, sizeof text, "%d-%d-%d %d:%02d:%02d", parts.tm_year + 1900,
                      parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// Tag t: released two days after activation; detected (code 1) at each site
// with probability 0.8, a day or so per site later; the last detection of a
// tenth of the tags has code 2. Every tenth tag writes its dates month first.
static TagRow makeTag(int t, Random& random)
{
    TagRow row;
    row.release = "Release " + std::to_string(t % releaseCount + 1);
    // The lot changes every seven tags: 0 to 6 are in Lot 1, and the numbers start over after
    // lotCount.
    row.lot = "Lot " + std::to_string((t / 7) % lotCount + 1);
    char code[16];
    std::snprintf(code, sizeof code, "G%08X", static_cast<unsigned>(t));
    row.code = code;
    const bool monthFirst = t % 10 == 9;
    const long long activation = 1270108800LL + (t % 1000) * 60LL;
    const long long release = activation + 2 * 86400LL;
    row.activation = formatDate(activation, monthFirst);
    row.releaseDate = formatDate(release, monthFirst);
    for (int k = 0; k < siteCount; ++k) {
        const bool detected = random.next() % 10 < 8;
        row.cells[k].code = detected ? 1 : 0;
        // The random offset stays under two hours, less than the day between sites, so dates rise
        // from site to site. It is drawn only for a detection.
        if (detected)
            row.cells[k].date =
                formatDate(release + (k + 1) * 86400LL + random.next() % 7200, monthFirst);
    }
    // A tag missed at the last site keeps code 1 for its earlier detections.
    if (t % 10 == 3 && row.cells[siteCount - 1].code == 1)
        row.cells[siteCount - 1].code = 2;
    return row;
}

// Returns the data lines of the first file, tags times siteCount, without the header.
long long writeFiles(int tags, const QString& detectionPerLine, const QString& tagPerLine)
{
    FILE* a = std::fopen(QFile::encodeName(detectionPerLine).constData(), "w");
    FILE* b = std::fopen(QFile::encodeName(tagPerLine).constData(), "w");
    if (!a || !b)
        qFatal("cannot write the files");
    std::fputs("Release,Lot,Tag,Activation,Released,Site,Code,Date\n", a);
    std::fputs("Release,Lot,Tag,Activation,Released", b);
    for (int k = 1; k <= siteCount; ++k)
        std::fprintf(b, ",Site %d", k);
    for (int k = 1; k <= siteCount; ++k)
        std::fprintf(b, ",Date %d", k);
    std::fputc('\n', b);
    Random random;
    long long lines = 0;
    for (int t = 0; t < tags; ++t) {
        const TagRow row = makeTag(t, random);
        const std::string head = row.release + "," + row.lot + "," + row.code + "," +
                                 row.activation + "," + row.releaseDate;
        std::fputs(head.c_str(), b);
        for (const Cell& cell : row.cells)
            std::fprintf(b, ",%d", cell.code);
        for (const Cell& cell : row.cells)
            std::fprintf(b, ",%s", cell.date.c_str());
        std::fputc('\n', b);
        // A site without a detection still gets its line, with code 0 and nothing after the last
        // comma.
        for (int k = 0; k < siteCount; ++k) {
            std::fprintf(a, "%s,Site %d,%d,%s\n", head.c_str(), k + 1, row.cells[k].code,
                         row.cells[k].date.c_str());
            ++lines;
        }
    }
    std::fclose(a);
    std::fclose(b);
    return lines;
}

} // namespace bench
