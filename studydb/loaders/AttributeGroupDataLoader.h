#pragma once

#include "studydb/loaders/SorelProcessor.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zor {
class SqliteQuery;
}

// Loads an attribute-group file for the tags of one dataset, replacing every
// attribute, group and membership. Each line holds a tag code followed by one
// value per attribute; a first line whose first field is not a tag code is a
// header naming the attributes (else they are called "attribute 0",
// "attribute 1", ...). The first line is the file's first physical line: when
// it is blank no attribute is named and the values belong to attribute id 0.
// Each distinct value of an attribute becomes a selected group, and each tag a
// member of the group of each of its values. Later lines that do not start with
// a tag code, and tags the dataset does not have, are skipped. The groups the
// dataset's tags followed go with the old rows: the load makes every one of its
// tags active. A refused load leaves the study as it was.
class AttributeGroupDataLoader : public SorelProcessor {
    Q_OBJECT

public:
    explicit AttributeGroupDataLoader(zor::ThreadRunner* runner = nullptr);
    ~AttributeGroupDataLoader() override;

    // The dataset whose tags the file names; set before the run.
    void setDatasetId(int datasetId) { datasetId_ = datasetId; }
    int datasetId() const { return datasetId_; }

    // "G" followed by eight upper-case hexadecimal digits.
    static bool isTagCode(const std::string& field);

private:
    struct Statements;

    bool load(zor::SqliteDb* db) override;
    void discardLoad() override;
    bool readFile(std::ifstream& stream);
    // An attribute for each name after the first, column by column. When its
    // insert cannot be prepared the load ends as one that loaded no line.
    bool addAttributes(const std::vector<std::string>& names);
    bool addDefaultAttributes(int count);
    bool addDataRow(const std::vector<std::string>& fields);
    int groupId(int attributeId, const std::string& value);

    int datasetId_ = -1;
    int rows_ = 0;
    std::unique_ptr<Statements> statements_;
    // Column (1 for the file's second field) -> attribute id.
    std::map<int, int> columns_;
    // (attribute id, value) -> group id.
    std::map<std::pair<int, std::string>, int> groups_;
    // Tag code -> tag id, -1 for a code the dataset does not have.
    std::unordered_map<std::string, int> tags_;
};
