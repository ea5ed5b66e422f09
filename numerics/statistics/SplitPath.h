#pragma once

#include <QString>
#include <utility>

namespace zor {

// (directory, file name) of a path. The separator is a doubled backslash when the path holds
// one, else "/". A path without the separator gives itself as both parts.
std::pair<QString, QString> splitPath(const QString& path);

} // namespace zor
