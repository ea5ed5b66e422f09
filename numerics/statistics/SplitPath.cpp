/*
 * Cuts a path at each separator and joins all parts but the last again.
 */
#include "numerics/statistics/SplitPath.h"

#include <QStringList>

namespace zor {

std::pair<QString, QString> splitPath(const QString& path)
{
    const QString doubledBackslash = QStringLiteral("\\\\");
    const QString separator =
        path.contains(doubledBackslash) ? doubledBackslash : QStringLiteral("/");
    const QStringList parts = path.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    QString directory = parts.first();
    // a/b/c gives directory a/b and name c; /a has an empty first part and so an empty directory.
    for (int i = 1; i < parts.size() - 1; ++i)
        directory += separator + parts[i];
    return {directory, parts.last()};
}

} // namespace zor
