#pragma once

#include "studydb/loaders/SorelProcessor.h"
#include "studydb/queries/TravelTimeAccumulator.h"

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zor {
class SqliteQuery;
}

// Loads a capture-history file, replacing the whole study: it empties the study
// tables and writes one dataset with its releases, bins, lots, tags, sites and
// detections, then the travel and hold times, all in one transaction that is
// rolled back, leaving the study as it was, when the file or one of the writes is
// refused or the load canceled.
//
// Fields of a line are split as SorelProcessor::splitFields does. A line is taken
// when it has more than 5 fields and an odd count or exactly 8; other lines are
// skipped. The first line decides the layout:
//   one detection per line, 8 fields: release, lot, tag code, tag activation
//     date, release date, site, detection code, detection date;
//   one tag per line, 5 + 2n fields: release, lot, tag code, activation date,
//     release date, the detection codes at sites 1 to n, their dates.
// The first taken line is a header when its fields 3 and 4 are not both dates;
// in the one-tag-per-line layout it names the sites (else "Site 1", "Site 2", ...);
// with one detection per line the sites are those of the first tag's lines.
class DataLoader : public SorelProcessor {
    Q_OBJECT

public:
    explicit DataLoader(zor::ThreadRunner* runner = nullptr);
    ~DataLoader() override;

    // The new dataset's id after a completed load; -1 before, and after a load
    // that was rolled back.
    int datasetId() const { return datasetId_; }

    // Writes the new dataset needs besides the file's rows, given its id: run inside
    // the load's transaction after the final checks, just before the commit, so the
    // study never holds the dataset without them. A result other than 0 refuses the
    // load with the database's text. None unless set.
    using DatasetSetUp = std::function<int(int datasetId)>;
    void setDatasetSetUp(DatasetSetUp setUp) { setUp_ = std::move(setUp); }

    // Splits the line into fields; true when the line is taken.
    static bool splitLine(std::vector<std::string>& fields, const std::string& line);
    // Whether the tag activation and release dates (fields 3 and 4) both parse.
    static bool isDataRow(const std::vector<std::string>& fields);

private:
    enum class Layout { None, DetectionPerLine, TagPerLine };
    struct Statements;

    // The design's numbers of releases and sites that a file must reach.
    void readSettings() override;
    // The steps of a load inside its transaction, up to the dataset's set-up; false
    // when the study must be rolled back (a kept error, or a cancel).
    bool load(zor::SqliteDb* db) override;
    // Names the line being read.
    QString failureText(const QString& what) const override;
    void discardLoad() override;
    bool prepareStatements(zor::SqliteDb* db);
    bool readFile(std::ifstream& stream);
    bool handleLine(const std::string& line);
    // isDataRow, keeping the two dates' seconds.
    static bool readRowDates(const std::vector<std::string>& fields, qint64* activation,
                             qint64* release);
    bool startDataset(bool header);
    bool handleDataRow(qint64 activation, qint64 release);
    bool handleTagPerLineCells(int tag, qint64 activation, qint64 release);
    bool handleDetectionPerLineCell(int tag, qint64 activation, qint64 release);
    bool finalChecks();

    // Row writers: each writes its row once per key and returns the row's id; -1
    // after a failure, which they have kept.
    int releaseId(const std::string& name);
    int binId(const std::string& name, int release);
    int lotId(const std::string& name);
    int tagId(const std::vector<std::string>& fields, int inputLine, int bin, qint64 activation,
              qint64 release);
    bool addSites(int count, bool header);
    int addSite(const std::string& name, int sequence);
    bool addDetection(int tag, int site, const std::string& code, bool hasDate, qint64 detection,
                      int inputLine);
    // The detection date of a cell: false (kept) when a non-empty text is no date.
    bool readDetectionDate(const std::string& text, qint64* seconds, bool* hasDate);
    void addTimes(int tag, int site, qint64 activation, qint64 release, const std::string& code,
                  bool hasDate, qint64 detection);

    // Every failure of a capture-history load is kept: keeps message, returns false.
    bool refuse(const QString& message);
    // "Invalid row: line N: reason.", kept as the error of line N.
    bool invalidRow(int line, const QString& reason);

    int datasetId_ = -1;
    DatasetSetUp setUp_;
    std::unique_ptr<Statements> statements_;
    TravelTimeAccumulator accumulator_;

    // State of one run.
    int releaseCount_ = 0;
    int minimumSiteCount_ = 0;
    Layout layout_ = Layout::None;
    int siteCount_ = 0;
    int lineCount_ = 0; // of the file, from the first pass
    int firstLineFieldCount_ = 0;
    int taken_ = 0;
    int rows_ = 0;
    int firstSiteId_ = -1;
    bool firstTagPhase_ = true;
    bool firstTagSeen_ = false;
    std::string firstTagCode_;
    int nextSiteSequence_ = 1;
    std::vector<std::string> fields_;

    std::unordered_map<std::string, int> releases_;
    std::map<std::pair<int, std::string>, int> bins_;
    std::unordered_map<std::string, int> lots_;
    std::unordered_map<std::string, int> tags_;
    std::vector<int> sitesByPosition_;
    std::unordered_map<std::string, int> sitesByName_;
};
