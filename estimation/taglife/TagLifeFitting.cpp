#include "estimation/taglife/TagLifeFitting.h"

#include "numerics/linalg/NRError.h"
#include "numerics/optimize/Estimator.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <algorithm>

namespace sorel {
namespace tagLifeFitting {

int usableTruncation(int truncationCount)
{
    return std::max(truncationCount, 0);
}

int failureCount(int timeCount, int truncationCount)
{
    return std::max(timeCount - usableTruncation(truncationCount), 0);
}

void requireFailures(int timeCount, int truncationCount)
{
    if (failureCount(timeCount, truncationCount) < 1)
        throw NR3::NRError(tooFewFailureTimes, 1);
}

void estimateWithSettingsOptimizer(zor::Func& func, std::vector<double>& parameters)
{
    SorelSettings* settings = SorelSettings::instance();
    const auto optimizer = zor::createOptimizerFromString(settings->stringValue(OptimizerKey));
    const double criterion = settings->value(EstimationEndingCriterionKey).toDouble();
    zor::Estimator estimator(*optimizer, criterion);
    estimator.estimate(func, parameters, nullptr);
}

} // namespace tagLifeFitting
} // namespace sorel
