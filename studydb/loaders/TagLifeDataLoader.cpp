#include "studydb/loaders/TagLifeDataLoader.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/schema/TableId.h"

#include <exception>

TagLifeDataLoader::TagLifeDataLoader(zor::ThreadRunner* runner) : SorelProcessor(runner)
{
}

bool TagLifeDataLoader::isValidValue(const std::string& field)
{
    if (field.empty())
        return false;
    bool onlyZeros = true;
    for (char c : field) {
        if (c != '.' && (c < '0' || c > '9'))
            return false;
        if (c != '.' && c != '0')
            onlyZeros = false;
    }
    return !onlyZeros;
}

bool TagLifeDataLoader::load(zor::SqliteDb* db)
{
    const int datasetId = TagLifeDatasetsController().addDataset(name());
    if (datasetId < 0) {
        keepError(QString::fromStdString(db->lastErrorText()));
        return false;
    }
    zor::SqliteQuery insert(db);
    if (db->prepareInsert(table(sorel::TagLifeDataTable), &insert) != 0) {
        error(QString::fromStdString(db->lastErrorText()));
        return false;
    }
    std::ifstream stream;
    if (!openFile(stream)) {
        error(QStringLiteral("Can't open data file: ") + path());
        return false;
    }
    const int count = scanFile(stream);

    int lineNumber = 0;
    int rows = 0;
    std::string line;
    std::vector<std::string> fields;
    while (hasNextLine(stream)) {
        readLine(stream, line, lineNumber == 0);
        ++lineNumber;
        setProgress(lineNumber);
        splitFields(line, fields);
        if (fields.empty())
            continue;
        if (fields.size() > 1) {
            refuseLine(lineNumber, fieldCountMessage());
            return false;
        }
        if (!isValidValue(fields[0]))
            continue;
        insert.bindInt(1, datasetId);
        insert.bindString(2, fields[0]);
        if (insert.step() != zor::SQL_DONE)
            return keepStepError(QString::fromStdString(db->lastErrorText()), lineNumber);
        ++rows;
    }
    stream.close();
    setProgress(count);
    insert.reset();

    if (rows == 0) {
        keepError(noLinesMessage());
        return false;
    }
    if (isCanceled() || !checkResult(db->commit(), db, 0))
        return false;
    // The new dataset is stored: a cancel that came too late does not undo it.
    setCanceled(false);
    return true;
}

bool TagLifeDataLoader::keepStepError(const QString& text, int lineNumber)
{
    keepError(text + QStringLiteral("(line %1)").arg(lineNumber));
    return false;
}
