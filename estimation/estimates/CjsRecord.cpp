/*
 * Reads single numbers out of group 0 of a CJS record and turns every gap into -1.0, so callers
 * need no checks of their own. The exported functions first test the record pointer, then go
 * through one of three readers: cell for a plain table, groupCell for a list of tables and
 * groupValue for a list of numbers. Nothing is kept between calls.
 */
#include "estimation/estimates/CjsRecord.h"

#include "numerics/statistics/CjsCalculator.h"

namespace sorel {
namespace cjsRecord {

namespace {

const double notAvailable = -1.0;

// A reach is used directly as the column, with no shift by one. The bounds are tested before the
// element is read, so a reach beyond the table gives -1.0.
double cell(const zor::Matrix<double>& table, int row, int column)
{
    if (row < 0 || row >= table.rows || column < 0 || column >= table.cols)
        return notAvailable;
    return table(row, column);
}

double groupCell(const zor::CjsCalculator* record, const QVector<zor::Matrix<double>>& tables,
                 int row, int column)
{
    // Both tests come before first(), which must not be called on an empty QVector.
    return record->groups > 0 && !tables.isEmpty() ? cell(tables.first(), row, column)
                                                   : notAvailable;
}

double groupValue(const zor::CjsCalculator* record, const QVector<double>& values)
{
    return record->groups > 0 && !values.isEmpty() ? values.first() : notAvailable;
}

} // namespace

double survival(const zor::CjsCalculator* record, int reach)
{
    return record ? cell(record->survival, 0, reach) : notAvailable;
}

double survivalCovariance(const zor::CjsCalculator* record, int reach1, int reach2)
{
    return record ? groupCell(record, record->survivalCovariance, reach1, reach2) : notAvailable;
}

double detection(const zor::CjsCalculator* record, int reach)
{
    return record ? cell(record->detection, 0, reach) : notAvailable;
}

double detectionCovariance(const zor::CjsCalculator* record, int reach1, int reach2)
{
    return record ? groupCell(record, record->detectionCovariance, reach1, reach2) : notAvailable;
}

double lambda(const zor::CjsCalculator* record)
{
    return record ? groupValue(record, record->lambda) : notAvailable;
}

double lambdaVariance(const zor::CjsCalculator* record)
{
    return record ? groupValue(record, record->lambdaVariance) : notAvailable;
}

double cumulativeSurvival(const zor::CjsCalculator* record, int reach)
{
    return record ? cell(record->cumulativeSurvival, 0, reach) : notAvailable;
}

double cumulativeSurvivalVariance(const zor::CjsCalculator* record, int reach)
{
    return record ? cell(record->cumulativeSurvivalVariance, 0, reach) : notAvailable;
}

} // namespace cjsRecord
} // namespace sorel
