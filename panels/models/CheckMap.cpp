/*
 * Converts check marks between the in-memory grid map and the string-keyed map kept in the
 * settings. A mark at row 2, column 1 is stored under "2:1" and comes back as the same cell.
 */
#include "panels/models/CheckMap.h"

#include <QStringList>

namespace sorel {

QVariantMap checkMapToVariantMap(const CheckMap& checkMap)
{
    QVariantMap map;
    for (const auto& [cell, marked] : checkMap)
        map.insert(QString::number(cell.first) + QLatin1Char(':') + QString::number(cell.second),
                   QVariant(marked));
    return map;
}

CheckMap checkMapFromVariantMap(const QVariantMap& map)
{
    CheckMap checkMap;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QStringList parts = it.key().split(QLatin1Char(':'));
        const int row = parts.value(0).toInt();
        const int column = parts.value(1).toInt();
        // Assignment lets a later key replace an earlier one: "1" and "1:0" both name cell (1, 0),
        // and "1:0" sorts later, so it wins.
        checkMap[{row, column}] = it.value().toBool();
    }
    return checkMap;
}

} // namespace sorel
