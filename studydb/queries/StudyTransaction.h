#pragma once

#include <QString>

#include <functional>

namespace sorel {

// Runs writes to the study tables as one transaction of the study database: all of them are
// stored, or, when one of them (a result other than 0) or the commit fails, none, and the
// tables are as they were before. Returns whether they were stored; on a failure *error (when
// given) receives the database's text of it.
bool writeInOneTransaction(const std::function<int()>& writes, QString* error);

} // namespace sorel
