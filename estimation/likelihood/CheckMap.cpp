#include "estimation/likelihood/CheckMap.h"

namespace sorel {

CheckMap checkMapFromVariantMap(const QVariantMap& stored)
{
    CheckMap cells;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        // toInt gives 0 for a part that is not a number.
        const int row = it.key().section(QLatin1Char(':'), 0, 0).toInt(nullptr, 10);
        const int column = it.key().section(QLatin1Char(':'), 1, 1).toInt(nullptr, 10);
        cells.insert(qMakePair(row, column), it.value().toBool());
    }
    return cells;
}

} // namespace sorel
