/*
 * Splits the text keys of a stored check grid into cells: "2:1" with true marks row 2, column 1.
 */
#include "reports/config/StoredCheckMap.h"

#include <QStringList>
#include <QVariantMap>

namespace sorel {

CheckMap checkMapFromVariant(const QVariant& stored)
{
    CheckMap map;
    const QVariantMap entries = stored.toMap();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // A key without a colon has no second part and lands in column 0.
        const QStringList parts = it.key().split(QLatin1Char(':'));
        const int row = parts.value(0).toInt();
        const int column = parts.value(1).toInt();
        map.insert(qMakePair(row, column), it.value().toBool());
    }
    return map;
}

} // namespace sorel
