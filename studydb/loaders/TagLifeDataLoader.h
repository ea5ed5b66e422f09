#pragma once

#include "studydb/loaders/SorelProcessor.h"

#include <string>

// Loads a tag-life data file, one tag failure time per line, into a new tag-life
// dataset named after the file; earlier tag-life datasets stay. Empty lines and
// values that are not plain decimal numbers (or are made only of zeros) are
// skipped; a line of more than one field refuses the file. A refused load leaves
// the study as it was.
class TagLifeDataLoader : public SorelProcessor {
    Q_OBJECT

public:
    explicit TagLifeDataLoader(zor::ThreadRunner* runner = nullptr);

    // True for a field of digits and points that is not made only of zeros and
    // points: 45.5 and 1.2.3 are, 0.0, -3, 1e5 and an empty field are not.
    static bool isValidValue(const std::string& field);

private:
    bool load(zor::SqliteDb* db) override;
};
