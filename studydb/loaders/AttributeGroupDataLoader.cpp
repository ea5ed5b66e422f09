#include "studydb/loaders/AttributeGroupDataLoader.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/queries/TagsController.h"
#include "studydb/schema/AttributeGroupModel.h"
#include "studydb/schema/AttributeGroupTagModel.h"
#include "studydb/schema/AttributeModel.h"
#include "studydb/schema/TableId.h"

namespace {

const int replacedTables[] = {sorel::AttributesTable, sorel::AttributeGroupsTable,
                              sorel::AttributesGroupsTagsTable};

bool isUpperHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// An attribute-group load keeps an insert it cannot prepare; it reports a file that does not open
// (then ends as one that loaded no row) and a refused commit, as it does a table it cannot empty.
constexpr SorelProcessor::FailureEnds failureEnds{SorelProcessor::FailureEnd::Kept,
                                                  SorelProcessor::FailureEnd::Reported,
                                                  SorelProcessor::FailureEnd::Reported};

} // namespace

struct AttributeGroupDataLoader::Statements {
    explicit Statements(zor::SqliteDb* db) : groups(db), members(db) {}
    zor::SqliteQuery groups;
    zor::SqliteQuery members;
};

AttributeGroupDataLoader::AttributeGroupDataLoader(zor::ThreadRunner* runner)
    : SorelProcessor(failureEnds, runner)
{
}

AttributeGroupDataLoader::~AttributeGroupDataLoader() = default;

bool AttributeGroupDataLoader::isTagCode(const std::string& field)
{
    if (field.size() != 9 || field[0] != 'G')
        return false;
    for (size_t i = 1; i < field.size(); ++i) {
        if (!isUpperHexDigit(field[i]))
            return false;
    }
    return true;
}

void AttributeGroupDataLoader::discardLoad()
{
    statements_.reset();
}

bool AttributeGroupDataLoader::load(zor::SqliteDb* db)
{
    columns_.clear();
    groups_.clear();
    rows_ = 0;
    // A clear the database refuses ends the load as a refused commit does.
    for (int id : replacedTables) {
        if (db->clearTable(table(id)) != 0)
            return fail(FailureEnd::Reported, databaseText());
    }
    // No choice names a group of the new file yet, and the groups the tags followed are gone:
    // with them, every tag of the dataset takes part again.
    QString refused;
    if (TagsController().setAllActive(datasetId_, true, &refused) != 0)
        return fail(FailureEnd::Reported, refused);
    statements_ = std::make_unique<Statements>(db);
    if (!prepareInsert(sorel::AttributeGroupsTable, &statements_->groups) ||
        !prepareInsert(sorel::AttributesGroupsTagsTable, &statements_->members))
        return false;
    std::ifstream stream;
    if (!openFile(stream))
        return fail(FailureEnd::Kept, noLinesMessage());
    const int count = scanFile(stream);
    tags_.clear();
    if (!readFile(stream))
        return false;
    stream.close();
    setProgress(count);

    if (rows_ == 0)
        return fail(FailureEnd::Kept, noLinesMessage());
    statements_.reset();
    return true;
}

bool AttributeGroupDataLoader::readFile(std::ifstream& stream)
{
    std::string line;
    std::vector<std::string> fields;
    while (readNextLine(stream, line)) {
        splitFields(line, fields);
        if (fields.empty())
            continue;
        if (fields.size() == 1)
            return refuseLine(lineNumber(), fieldCountMessage());
        const bool tagCode = isTagCode(fields[0]);
        // Only the file's first line names the attributes: after a blank first line every
        // value belongs to attribute id 0.
        if (lineNumber() == 1) {
            const int columns = static_cast<int>(fields.size()) - 1;
            if (!(tagCode ? addDefaultAttributes(columns) : addAttributes(fields)))
                return false;
        }
        if (tagCode && !addDataRow(fields))
            return false;
    }
    return true;
}

bool AttributeGroupDataLoader::addAttributes(const std::vector<std::string>& names)
{
    zor::SqliteDb* db = connection();
    zor::SqliteQuery insert(db);
    if (db->prepareInsert(table(sorel::AttributesTable), &insert) != 0) {
        // The load stops before any row is read, so it ends as one that loaded nothing; the
        // output still says why.
        warning(QStringLiteral("Line 1: ") + databaseText());
        return fail(FailureEnd::Kept, noLinesMessage());
    }
    for (size_t column = 1; column < names.size(); ++column) {
        insert.bindInt(AttributeModel::DatasetIdColumn, datasetId_);
        insert.bindString(AttributeModel::NameColumn, names[column]);
        if (insert.step() != zor::SQL_DONE)
            return fail(FailureEnd::Kept, databaseText());
        columns_[static_cast<int>(column)] = insert.lastInsertId();
    }
    return true;
}

bool AttributeGroupDataLoader::addDefaultAttributes(int count)
{
    std::vector<std::string> names{"tag_code"};
    for (int i = 0; i < count; ++i)
        names.push_back("attribute " + std::to_string(i));
    return addAttributes(names);
}

bool AttributeGroupDataLoader::addDataRow(const std::vector<std::string>& fields)
{
    const std::string& code = fields[0];
    auto found = tags_.find(code);
    if (found == tags_.end())
        found =
            tags_.emplace(code, TagsController().tagId(datasetId_, QString::fromStdString(code)))
                .first;
    const int tag = found->second;
    if (tag == -1)
        return true;
    zor::SqliteQuery& members = statements_->members;
    for (size_t column = 1; column < fields.size(); ++column) {
        // A column the first line did not name belongs to no attribute (id 0).
        const auto attribute = columns_.find(static_cast<int>(column));
        const int attributeId = attribute != columns_.end() ? attribute->second : 0;
        const int group = groupId(attributeId, fields[column]);
        if (group < 0)
            return false;
        members.bindString(sorel::AttributeGroupTagModel::TagCodeColumn, code);
        members.bindInt(sorel::AttributeGroupTagModel::AttributeGroupIdColumn, group);
        members.bindInt(sorel::AttributeGroupTagModel::TagIdColumn, tag);
        if (!stepRow(members))
            return false;
    }
    ++rows_;
    return true;
}

int AttributeGroupDataLoader::groupId(int attributeId, const std::string& value)
{
    const auto key = std::make_pair(attributeId, value);
    const auto found = groups_.find(key);
    if (found != groups_.end())
        return found->second;
    zor::SqliteQuery& insert = statements_->groups;
    insert.bindInt(sorel::AttributeGroupModel::AttributeIdColumn, attributeId);
    insert.bindString(sorel::AttributeGroupModel::NameColumn, value);
    insert.bindInt(sorel::AttributeGroupModel::SelectedColumn, 1);
    if (!stepRow(insert))
        return -1;
    const int id = insert.lastInsertId();
    groups_.emplace(key, id);
    return id;
}
