#include "estimation/taglife/NonParametricSurvivalFunction.h"

#include "numerics/statistics/SampleStatistics.h"

#include <algorithm>
#include <cmath>

namespace sorel {

NonParametricSurvivalFunction::NonParametricSurvivalFunction(int truncationCount)
    : SurvivalFunction(truncationCount)
{
}

QString NonParametricSurvivalFunction::name() const
{
    return QStringLiteral("Nonparametric");
}

std::unique_ptr<SurvivalFunction> NonParametricSurvivalFunction::clone() const
{
    return std::make_unique<NonParametricSurvivalFunction>(*this);
}

double NonParametricSurvivalFunction::value(double t) const
{
    if (times_.isEmpty())
        return -1.0;
    const auto first = std::lower_bound(times_.begin(), times_.end(), t);
    if (first == times_.end())
        return 0.0;
    const int index = static_cast<int>(first - times_.begin());
    return 1.0 - static_cast<double>(index) / times_.size();
}

bool NonParametricSurvivalFunction::fit(const QVector<double>& times)
{
    times_ = times;
    std::sort(times_.begin(), times_.end());
    const auto [mean, variance] = zor::meanAndVariance(times_);
    meanTagLife_ = mean;
    meanTagLifeStandardError_ = std::sqrt(variance / times_.size());
    fitted_ = true;
    return true;
}

void NonParametricSurvivalFunction::fitAndStore(const QVector<double>& times)
{
    fit(times);
}

} // namespace sorel
