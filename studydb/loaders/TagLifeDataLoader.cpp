/*
 * Stores the values of a one-column text file as rows of a newly added dataset. The load first
 * adds the dataset, since each row carries its id, then prepares a single insert, opens the file
 * and runs that insert for each value that passes isValidValue. The reading of lines, the progress
 * and the error messages come from SorelProcessor, and a failure at any step ends the load with
 * false.
 */
#include "studydb/loaders/TagLifeDataLoader.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/schema/TableId.h"
#include "studydb/schema/TagLifeDatumModel.h"

namespace {

// A tag-life load reports the failures outside its lines at once; what it keeps are the lines it
// refuses, a dataset it cannot add and a file without values.
constexpr SorelProcessor::FailureEnds failureEnds{SorelProcessor::FailureEnd::Reported,
                                                  SorelProcessor::FailureEnd::Reported,
                                                  SorelProcessor::FailureEnd::Reported};

} // namespace

TagLifeDataLoader::TagLifeDataLoader(zor::ThreadRunner* runner)
    : SorelProcessor(failureEnds, runner)
{
}

bool TagLifeDataLoader::isValidValue(const std::string& field)
{
    // An empty field needs its own test to be refused early, as the loop below would not run for
    // it.
    if (field.empty())
        return false;
    bool onlyZeros = true;
    for (char c : field) {
        if (c != '.' && (c < '0' || c > '9'))
            return false;
        // One digit from 1 to 9 is enough to accept the field: in 0.50 the 5 clears the flag,
        // while 0.0 leaves it set.
        if (c != '.' && c != '0')
            onlyZeros = false;
    }
    return !onlyZeros;
}

bool TagLifeDataLoader::load(zor::SqliteDb* db)
{
    const int datasetId = TagLifeDatasetsController().addDataset(name());
    if (datasetId < 0)
        return fail(FailureEnd::Kept, databaseText());
    zor::SqliteQuery insert(db);
    if (!prepareInsert(sorel::TagLifeDataTable, &insert))
        return false;
    std::ifstream stream;
    if (!openFile(stream))
        return false;
    const int count = scanFile(stream);

    int rows = 0;
    std::string line;
    std::vector<std::string> fields;
    while (readNextLine(stream, line)) {
        splitFields(line, fields);
        if (fields.empty())
            continue;
        // Tested before the value, so a line of two fields refuses the file even when its first
        // field would have been skipped.
        if (fields.size() > 1)
            return refuseLine(lineNumber(), fieldCountMessage());
        if (!isValidValue(fields[0]))
            continue;
        insert.bindInt(TagLifeDatumModel::TagLifeDatasetIdColumn, datasetId);
        insert.bindString(TagLifeDatumModel::TimeColumn, fields[0]);
        if (!stepRow(insert))
            return false;
        // Counts stored values, not lines read, so a file holding only skipped lines ends with 0
        // and fails below.
        ++rows;
    }
    stream.close();
    setProgress(count);
    insert.reset();

    if (rows == 0)
        return fail(FailureEnd::Kept, noLinesMessage());
    return true;
}
