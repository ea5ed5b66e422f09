/*
 * Loads a capture-history file as a new dataset in place of the stored ones. load() empties the
 * tables, prepares one insert per table and passes the file line by line to handleLine(), where
 * the first line fixes the layout and creates the dataset. Each data row turns its release, bin,
 * lot and tag into row ids through maps that insert on first sight, then stores its detections and
 * feeds the accumulator. The travel times are written and the release and site counts checked only
 * after the last line, so a load can still fail once every row is stored.
 */
#include "studydb/loaders/DataLoader.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/loaders/DateParser.h"
#include "studydb/queries/DataTemplatesController.h"
#include "studydb/queries/DatasetsController.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/DetModel.h"
#include "studydb/schema/LotModel.h"
#include "studydb/schema/ReleaseModel.h"
#include "studydb/schema/SiteModel.h"
#include "studydb/schema/TableId.h"
#include "studydb/schema/TagModel.h"
#include "studydb/settings/StudyDesign.h"

namespace {

// The tables a capture-history load empties, in this order.
const int replacedTables[] = {sorel::DatasetsTable,       sorel::DetsTable,  sorel::ReleasesTable,
                              sorel::GroupsReleasesTable, sorel::SitesTable, sorel::TagsTable,
                              sorel::BinsTable,           sorel::LotsTable};

// An even count, so it cannot be confused with the other layout, whose 5 + 2n fields are always
// odd.
constexpr int detectionPerLineFields = 8;

// Fields of both layouts.
enum Field {
    ReleaseField = 0,
    LotField = 1,
    TagCodeField = 2,
    ActivationField = 3,
    ReleaseDateField = 4,
    // One detection per line.
    SiteField = 5,
    CodeField = 6,
    DetectionDateField = 7,
    // One tag per line: the codes begin here, their dates n fields later.
    FirstCodeField = 5
};

// Whether the detection code, read as a decimal int, is 1: only such a detection
// enters the travel times.
bool isDetectedCode(const std::string& text)
{
    // Skips one plus sign and leading zeros, then needs exactly one character, a 1, to remain.
    // "+001" passes; "10", "0", "1 " and the empty text do not.
    size_t i = 0;
    if (i < text.size() && text[i] == '+')
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    return i + 1 == text.size() && text[i] == '1';
}

// Every failure of a capture-history load is kept.
constexpr SorelProcessor::FailureEnds failureEnds{SorelProcessor::FailureEnd::Kept,
                                                  SorelProcessor::FailureEnd::Kept,
                                                  SorelProcessor::FailureEnd::Kept};

// The reason given for a taken line after the first whose activation or release date does not
// parse.
const char* const dateMissing = "date missing";

} // namespace

// One prepared statement per table, reused for every row of the load.
struct DataLoader::Statements {
    explicit Statements(zor::SqliteDb* db)
        : tags(db), bins(db), lots(db), releases(db), sites(db), dets(db)
    {
    }
    zor::SqliteQuery tags;
    zor::SqliteQuery bins;
    zor::SqliteQuery lots;
    zor::SqliteQuery releases;
    zor::SqliteQuery sites;
    zor::SqliteQuery dets;
};

DataLoader::DataLoader(zor::ThreadRunner* runner) : SorelProcessor(failureEnds, runner)
{
}

DataLoader::~DataLoader() = default;

// Lines of 7, 8, 9 or 11 fields are taken; those of 5, 6 or 10 are not. The fields are filled in
// either case, and handleLine() relies on that to report the first line's count.
bool DataLoader::splitLine(std::vector<std::string>& fields, const std::string& line)
{
    splitFields(line, fields);
    const int count = static_cast<int>(fields.size());
    return count > 5 && (count % 2 == 1 || count == detectionPerLineFields);
}

bool DataLoader::isDataRow(const std::vector<std::string>& fields)
{
    qint64 activation = 0;
    qint64 release = 0;
    return readRowDates(fields, &activation, &release);
}

// The size test guards the two indexes. Use the outputs only when this returns true: the
// activation date may parse and the release date still fail.
bool DataLoader::readRowDates(const std::vector<std::string>& fields, qint64* activation,
                              qint64* release)
{
    return fields.size() > ReleaseDateField &&
           DateParser::parse(fields[ActivationField], activation) &&
           DateParser::parse(fields[ReleaseDateField], release);
}

// Holds the study design's counts in members, so the line handling and the final checks of a run
// compare against the same numbers.
void DataLoader::readSettings()
{
    releaseCount_ = releaseCount();
    minimumSiteCount_ = minimumSiteCount(false);
}

// Everything an earlier run left in the members is cleared first, because the maps hold row ids
// that are meaningless once the tables are emptied.
bool DataLoader::load(zor::SqliteDb* db)
{
    accumulator_.clear();
    firstSiteId_ = -1;
    bins_.clear();
    lots_.clear();
    tags_.clear();
    sitesByPosition_.clear();
    sitesByName_.clear();
    for (int id : replacedTables) {
        if (db->clearTable(table(id)) != 0)
            return refuse(databaseText());
    }
    if (!prepareStatements(db))
        return false;

    std::ifstream stream;
    if (!openFile(stream))
        return false;
    // The line count is needed before reading starts: startDataset() sizes the accumulator from
    // it.
    const int count = scanFile(stream);
    lineCount_ = count;
    releases_.clear();
    if (!readFile(stream))
        return false;
    stream.close();

    // readFile() succeeding does not mean the file was read to its end, so a cancelled run stops
    // here, before travel times are written from part of the data. With no data row counted it
    // also keeps the message for an empty file.
    if (isCanceled()) {
        if (rows_ == 0)
            keepError(noLinesMessage());
        return false;
    }
    // The accumulator must know the first site before it writes the travel times.
    accumulator_.setFirstSiteId(firstSiteId_);
    const bool timesWritten = accumulator_.writeTravelTimes();
    accumulator_.clear(); // a finished loader stays alive until the next load
    if (!timesWritten)
        return refuse(databaseText());
    setProgress(count);
    if (!finalChecks())
        return false;
    // The inserts are released before the optional set-up step, which receives the new dataset's
    // id and fails the load with any non-zero result.
    statements_.reset();
    if (setUp_ && setUp_(datasetId_) != 0)
        return refuse(databaseText());
    return true;
}

QString DataLoader::failureText(const QString& what) const
{
    return what + lineSuffix();
}

// Forgets the id as well, since a discarded load has no dataset to offer.
void DataLoader::discardLoad()
{
    statements_.reset();
    datasetId_ = -1;
}

// Stops at the first insert that cannot be prepared, so no line is read unless all six are ready.
bool DataLoader::prepareStatements(zor::SqliteDb* db)
{
    statements_ = std::make_unique<Statements>(db);
    const std::pair<int, zor::SqliteQuery*> inserts[] = {
        {sorel::TagsTable, &statements_->tags},   {sorel::BinsTable, &statements_->bins},
        {sorel::LotsTable, &statements_->lots},   {sorel::ReleasesTable, &statements_->releases},
        {sorel::SitesTable, &statements_->sites}, {sorel::DetsTable, &statements_->dets}};
    for (const auto& insert : inserts) {
        if (!prepareInsert(insert.first, insert.second))
            return false;
    }
    return true;
}

bool DataLoader::readFile(std::ifstream& stream)
{
    layout_ = Layout::None;
    taken_ = 0;
    rows_ = 0;
    firstTagPhase_ = true;
    firstTagSeen_ = false;
    firstTagCode_.clear();
    nextSiteSequence_ = 1;
    std::string line;
    while (readNextLine(stream, line)) {
        // An error kept for one line must not outlive it.
        clearKeptError();
        if (!handleLine(line))
            return false;
    }
    return true;
}

bool DataLoader::handleLine(const std::string& line)
{
    const bool taken = splitLine(fields_, line);
    if (lineNumber() == 1)
        firstLineFieldCount_ = static_cast<int>(fields_.size());
    if (!taken)
        return true;
    ++taken_;
    if (lineNumber() > 1 && layout_ == Layout::None)
        return invalidRow(1, QStringLiteral("the first line must have 8 fields, or 5 + 2n fields "
                                            "with n at least 1; it has %1")
                                 .arg(firstLineFieldCount_));
    qint64 activation = 0;
    qint64 release = 0;
    const bool dataRow = readRowDates(fields_, &activation, &release);
    if (!dataRow && taken_ > 1)
        return invalidRow(lineNumber(), QString::fromLatin1(dateMissing));
    if (lineNumber() == 1 && !startDataset(!dataRow))
        return false;
    // A header has done its work in startDataset() and stores no row; a first line with dates goes
    // on as the first tag's data.
    return !dataRow || handleDataRow(activation, release);
}

bool DataLoader::startDataset(bool header)
{
    const int count = static_cast<int>(fields_.size());
    layout_ = count == detectionPerLineFields ? Layout::DetectionPerLine : Layout::TagPerLine;
    const int templateId = DataTemplatesController().templateId(count);
    if (templateId < 0)
        return refuse(databaseText());
    datasetId_ = DatasetsController().addDataset(name(), templateId);
    if (datasetId_ < 0)
        return refuse(databaseText());
    // A cell per line, or per site of each tag's line.
    const auto lines = static_cast<std::size_t>(lineCount_);
    if (layout_ == Layout::TagPerLine) {
        // 11 fields give (11 - 5) / 2 = 3 sites, so a file of 1000 lines reserves 3000 cells. The
        // sites are added now because their number is already known.
        siteCount_ = (count - 5) / 2;
        accumulator_.reserve(lines * static_cast<std::size_t>(siteCount_), lines);
        return addSites(siteCount_, header);
    }
    // In this layout the sites are not known yet; the first tag's rows add them one by one.
    accumulator_.reserve(lines, 0);
    return true;
}

bool DataLoader::handleDataRow(qint64 activation, qint64 release)
{
    // Three sites need 5 + 2 * 3 = 11 fields. The check keeps the indexes used later in range: in
    // the eight-field layout a line of 7 is refused, while one of 9 passes and its ninth field is
    // not read.
    const size_t needed = layout_ == Layout::DetectionPerLine
                              ? detectionPerLineFields
                              : static_cast<size_t>(FirstCodeField + 2 * siteCount_);
    if (fields_.size() < needed)
        return invalidRow(lineNumber(), QStringLiteral("%1 fields where the file's layout needs %2")
                                            .arg(static_cast<int>(fields_.size()))
                                            .arg(static_cast<int>(needed)));
    ++rows_;
    const int releaseRow = releaseId(fields_[ReleaseField]);
    if (releaseRow < 0)
        return false;
    // The release must come first, as it is part of the bin's key. The lot field names both a bin
    // within the release and a lot of the whole dataset, so lot "A" seen in two releases makes two
    // bins and one lot.
    const int bin = binId(fields_[LotField], releaseRow);
    if (bin < 0 || lotId(fields_[LotField]) < 0)
        return false;
    const int tag = tagId(fields_, rows_, bin, activation, release);
    if (tag < 0)
        return false;
    if (layout_ == Layout::TagPerLine)
        return handleTagPerLineCells(tag, activation, release);
    return handleDetectionPerLineCell(tag, activation, release);
}

// Stores a detection row for every site of the line, even where the tag has no date.
bool DataLoader::handleTagPerLineCells(int tag, qint64 activation, qint64 release)
{
    for (int k = 0; k < siteCount_; ++k) {
        const int site = sitesByPosition_[k];
        if (firstSiteId_ < 0)
            firstSiteId_ = site;
        // With 3 sites, k = 1 reads its code from field 6 and its date from field 9.
        const std::string& code = fields_[FirstCodeField + k];
        const std::string& dateText = fields_[FirstCodeField + siteCount_ + k];
        qint64 detection = 0;
        bool hasDate = false;
        if (!readDetectionDate(dateText, &detection, &hasDate))
            return false;
        addTimes(tag, site, activation, release, code, hasDate, detection);
        if (!addDetection(tag, site, code, hasDate, detection, rows_))
            return false;
    }
    return true;
}

// The rows up to the first change of tag code define the sites, in file order. From then on no
// site is added, even if the first tag's code returns later.
bool DataLoader::handleDetectionPerLineCell(int tag, qint64 activation, qint64 release)
{
    const std::string& tagCode = fields_[TagCodeField];
    const std::string& siteName = fields_[SiteField];
    if (firstTagPhase_) {
        if (firstTagSeen_ && firstTagCode_ != tagCode) {
            firstTagPhase_ = false;
            // A file with a single tag never gets here; finalChecks() applies the same minimum to
            // it.
            const int minimum = minimumSiteCount_;
            if (static_cast<int>(sitesByName_.size()) < minimum) {
                return refuseLine(
                    lineNumber(),
                    QStringLiteral("Not enough sites in data (for first tag). Should be %1")
                        .arg(minimum));
            }
        } else {
            if (addSite(siteName, nextSiteSequence_++) < 0)
                return false;
            firstTagSeen_ = true;
            firstTagCode_ = tagCode;
        }
    }
    // During the first tag's rows this finds the site just added, so only later tags can be
    // refused here.
    const auto found = sitesByName_.find(siteName);
    if (found == sitesByName_.end())
        return invalidRow(lineNumber(),
                          QStringLiteral("site \"%1\" is not one of the sites of the first tag")
                              .arg(quotedField(siteName)));
    const int site = found->second;
    if (firstSiteId_ < 0)
        firstSiteId_ = site;
    const std::string& code = fields_[CodeField];
    const std::string& dateText = fields_[DetectionDateField];
    qint64 detection = 0;
    bool hasDate = false;
    if (!readDetectionDate(dateText, &detection, &hasDate))
        return false;
    addTimes(tag, site, activation, release, code, hasDate, detection);
    return addDetection(tag, site, code, hasDate, detection, rows_);
}

// An empty load is reported first, since it would otherwise be blamed on too few releases or
// sites.
bool DataLoader::finalChecks()
{
    if (rows_ == 0)
        return refuse(noLinesMessage());
    const int releases = static_cast<int>(releases_.size());
    if (releases < releaseCount_)
        return refuse(
            QStringLiteral("Not enough releases in data. Should be %1").arg(releaseCount_));
    // With one tag per line the columns are counted, not the names: a header naming two columns
    // alike leaves a single entry in sitesByName_.
    const int sites =
        layout_ == Layout::TagPerLine ? siteCount_ : static_cast<int>(sitesByName_.size());
    const int minimum = minimumSiteCount_;
    if (sites < minimum)
        return refuse(QStringLiteral("Not enough sites in data. Should be %1").arg(minimum));
    status(QStringLiteral("Found %1 releases, %2 sites.").arg(releases).arg(sites));
    status(QStringLiteral("%1 lines loaded.").arg(rows_));
    return true;
}

// The first row with a name inserts the release and later rows get its id from the map. A refused
// insert gives -1, and the caller then ends the load; binId(), lotId() and tagId() work the same
// way.
int DataLoader::releaseId(const std::string& name)
{
    const auto found = releases_.find(name);
    if (found != releases_.end())
        return found->second;
    zor::SqliteQuery& insert = statements_->releases;
    insert.bindInt(ReleaseModel::DatasetIdColumn, datasetId_);
    insert.bindString(ReleaseModel::NameColumn, name);
    if (!stepRow(insert))
        return -1;
    const int id = insert.lastInsertId();
    releases_.emplace(name, id);
    return id;
}

int DataLoader::binId(const std::string& name, int release)
{
    // Keyed by release as well as name, so equal names in different releases stay separate bins.
    const auto key = std::make_pair(release, name);
    const auto found = bins_.find(key);
    if (found != bins_.end())
        return found->second;
    zor::SqliteQuery& insert = statements_->bins;
    insert.bindInt(sorel::BinModel::ReleaseIdColumn, release);
    insert.bindNull(sorel::BinModel::TagLifeDatasetIdColumn);
    insert.bindString(sorel::BinModel::NameColumn, name);
    if (!stepRow(insert))
        return -1;
    const int id = insert.lastInsertId();
    bins_.emplace(key, id);
    return id;
}

int DataLoader::lotId(const std::string& name)
{
    const auto found = lots_.find(name);
    if (found != lots_.end())
        return found->second;
    zor::SqliteQuery& insert = statements_->lots;
    insert.bindInt(sorel::LotModel::DatasetIdColumn, datasetId_);
    // A new lot starts without a tag-life dataset, as a new bin does.
    insert.bindNull(sorel::LotModel::TagLifeDatasetIdColumn);
    insert.bindString(sorel::LotModel::NameColumn, name);
    if (!stepRow(insert))
        return -1;
    const int id = insert.lastInsertId();
    lots_.emplace(name, id);
    return id;
}

// Only a code's first row is stored. A tag with four detection lines gets one tag row, with the
// bin, dates and input line of the first; those of the other three are ignored.
int DataLoader::tagId(const std::vector<std::string>& fields, int inputLine, int bin,
                      qint64 activation, qint64 release)
{
    const std::string& code = fields[TagCodeField];
    const auto found = tags_.find(code);
    if (found != tags_.end())
        return found->second;
    zor::SqliteQuery& insert = statements_->tags;
    insert.bindInt(TagModel::DatasetIdColumn, datasetId_);
    insert.bindInt(TagModel::BinIdColumn, bin);
    insert.bindString(TagModel::TagcodeColumn, code);
    // Stored as a double, which holds whole seconds exactly up to 2^53.
    insert.bindDouble(TagModel::ActivationTimeColumn, static_cast<double>(activation));
    insert.bindDouble(TagModel::ReleaseTimeColumn, static_cast<double>(release));
    insert.bindInt(TagModel::InputLineColumn, inputLine);
    insert.bindInt(TagModel::ActiveColumn, 1);
    if (!stepRow(insert))
        return -1;
    const int id = insert.lastInsertId();
    tags_.emplace(code, id);
    return id;
}

bool DataLoader::addSites(int count, bool header)
{
    sitesByPosition_.assign(count, 0);
    for (int k = 1; k <= count; ++k) {
        // Header names are taken from the code columns: k = 1 reads field 4 + 1 = 5. Without a
        // header the same column becomes "Site 1".
        const std::string name =
            header ? fields_[ReleaseDateField + k] : "Site " + std::to_string(k);
        const int id = addSite(name, k);
        if (id < 0)
            return false;
        sitesByPosition_[k - 1] = id;
    }
    return true;
}

// The sequence records the site's place in the file, starting at 1. The name entry is what the
// layout with one detection per line searches.
int DataLoader::addSite(const std::string& name, int sequence)
{
    zor::SqliteQuery& insert = statements_->sites;
    insert.bindInt(SiteModel::DatasetIdColumn, datasetId_);
    insert.bindInt(SiteModel::SequenceColumn, sequence);
    insert.bindString(SiteModel::NameColumn, name);
    insert.bindInt(SiteModel::ActiveColumn, 1);
    if (!stepRow(insert))
        return -1;
    const int id = insert.lastInsertId();
    sitesByName_[name] = id;
    return id;
}

// An empty text is valid and leaves the seconds untouched, so callers must look at hasDate before
// using them. A text that is present but does not parse ends the load.
bool DataLoader::readDetectionDate(const std::string& text, qint64* seconds, bool* hasDate)
{
    *hasDate = false;
    if (text.empty())
        return true;
    if (!DateParser::parse(text, seconds)) {
        return refuseLine(lineNumber(),
                          QStringLiteral("Invalid date format: ") + quotedField(text));
    }
    *hasDate = true;
    return true;
}

void DataLoader::addTimes(int tag, int site, qint64 activation, qint64 release,
                          const std::string& code, bool hasDate, qint64 detection)
{
    // A detection that enters the travel times needs code 1; one without a date
    // reads as the invalid date's -1 seconds and so gives no travel time.
    qint64 detected = 0;
    // Code "1" dated 500 passes 500 and code "0" passes 0 even with a date. The cell is added in
    // each case.
    if (isDetectedCode(code))
        detected = hasDate ? detection : -1;
    accumulator_.add(tag, site, activation, release, detected);
}

bool DataLoader::addDetection(int tag, int site, const std::string& code, bool hasDate,
                              qint64 detection, int inputLine)
{
    zor::SqliteQuery& insert = statements_->dets;
    insert.bindInt(DetModel::DatasetIdColumn, datasetId_);
    insert.bindInt(DetModel::TagIdColumn, tag);
    insert.bindInt(DetModel::SiteIdColumn, site);
    // The code is stored as written, so codes other than 1 stay in the table although they give no
    // travel time.
    insert.bindString(DetModel::HistColumn, code);
    if (hasDate)
        insert.bindDouble(DetModel::TimeColumn, static_cast<double>(detection));
    else
        insert.bindNull(DetModel::TimeColumn);
    insert.bindInt(DetModel::InputLineColumn, inputLine);
    return stepRow(insert);
}

bool DataLoader::refuse(const QString& message)
{
    return fail(FailureEnd::Kept, message);
}

// Takes the line explicitly because a wrong first line is noticed only at a later one. The false
// result lets callers return the call directly.
bool DataLoader::invalidRow(int line, const QString& reason)
{
    keepError(QStringLiteral("Invalid row: line %1: %2.").arg(QString::number(line), reason), line);
    return false;
}
