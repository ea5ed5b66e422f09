/*
 * Estimates survival directly from a sorted copy of the failure times. fit replaces the working
 * sample, while fitAndStore also saves it, so that restore can bring it back after any number of
 * refits. value reads the working sample only and depends on the sorting done by fit.
 */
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
    const QVector<double>& times = sample_.times;
    if (times.isEmpty())
        return -1.0;
    // For times {2, 4, 4, 7}, t = 4 finds index 1 and gives 0.75, as a tag failing exactly at t
    // still counts as alive; t = 5 finds index 3 and gives 0.25.
    const auto first = std::lower_bound(times.begin(), times.end(), t);
    if (first == times.end())
        return 0.0;
    const int index = static_cast<int>(first - times.begin());
    return 1.0 - static_cast<double>(index) / times.size();
}

bool NonParametricSurvivalFunction::fit(const QVector<double>& times)
{
    sample_.times = times;
    std::sort(sample_.times.begin(), sample_.times.end());
    const auto [mean, variance] = zor::meanAndVariance(sample_.times);
    sample_.meanTagLife = mean;
    sample_.meanTagLifeStandardError = std::sqrt(variance / sample_.times.size());
    fitted_ = true;
    return true;
}

void NonParametricSurvivalFunction::fitAndStore(const QVector<double>& times)
{
    fit(times);
    stored_ = sample_;
    haveStored_ = true;
}

void NonParametricSurvivalFunction::restore()
{
    // Without an earlier fitAndStore the working sample stays as it is.
    if (haveStored_)
        sample_ = stored_;
}

} // namespace sorel
