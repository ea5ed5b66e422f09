/*
 * Maps a type number, given directly or as the first field of a settings text, to a new optimizer.
 */
#include "numerics/optimize/OptimizerFactory.h"

#include "numerics/optimize/DirectionSetOptimizer.h"
#include "numerics/optimize/FletchOptimizer.h"
#include "numerics/optimize/QuasiNewtonOptimizer.h"
#include "numerics/optimize/SimplexOptimizer.h"

#include <QStringList>

namespace zor {

std::unique_ptr<OptimizerI> createOptimizer(int type)
{
    switch (type) {
    case QuasiNewtonOptimizer::typeId:
        return std::make_unique<QuasiNewtonOptimizer>();
    case DirectionSetOptimizer::typeId:
        return std::make_unique<DirectionSetOptimizer>();
    case SimplexOptimizer::typeId:
        return std::make_unique<SimplexOptimizer>();
    default:
        return std::make_unique<FletchOptimizer>();
    }
}

std::unique_ptr<OptimizerI> createOptimizerFromString(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // Even an empty text splits into one field, so first() is valid; it converts to 0 and gives
    // Fletch.
    std::unique_ptr<OptimizerI> optimizer = createOptimizer(fields.first().toInt());
    // A bare type such as "2" keeps the defaults. Otherwise the whole text is passed on, because
    // OptimizerI::fromString drops the type field itself.
    if (fields.size() > 1)
        optimizer->fromString(text);
    return optimizer;
}

} // namespace zor
