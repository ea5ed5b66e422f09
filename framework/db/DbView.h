#pragma once

#include <string>

namespace zor {

// A named SELECT that the connection can run like a table (SqliteDb::queryView).
class DbView {
public:
    virtual ~DbView() = default;

    // The complete SELECT text of the view.
    virtual std::string sql() const = 0;
};

} // namespace zor
