/*
 * Computes what the release designs have in common: the objective as a sum over groups, the start
 * values of single cells and the hand-over to the estimates. Groups are added with addGroups();
 * each evaluation then walks them and leaves the sum in logLikelihood_, which createEstimates()
 * passes on. Start values run from startSource() through cell() and clampStart() to the write
 * functions, with not-a-number standing for an estimate that is missing.
 */
#include "estimation/likelihood/SorelLikelihood.h"

#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/likelihood/GroupLogLikelihood.h"
#include "estimation/likelihood/ParameterGrids.h"
#include "estimation/likelihood/ParameterMap.h"
#include "estimation/statistics/SorelStatistics.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "numerics/statistics/CjsCalculator.h"
#include "numerics/statistics/SpecialFunctions.h"

#include <cmath>
#include <limits>

namespace sorel {

namespace {

constexpr double LowestStart = 0.05;
constexpr double HighestStart = 0.95;

double clampStart(double x)
{
    // std::max and std::min would both let a NaN through unchanged, since comparisons with it are
    // false.
    if (std::isnan(x))
        return HighestStart;
    return std::min(std::max(x, LowestStart), HighestStart);
}

double cell(const std::vector<double>& values, int index)
{
    return index >= 0 && static_cast<size_t>(index) < values.size()
               ? values[static_cast<size_t>(index)]
               : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

SorelLikelihood::SorelLikelihood(const TagLifeCorrectionI& correction,
                                 std::unique_ptr<ParameterMap> map)
    : correctionComplete_(correction.isComplete()), map_(std::move(map)), correction_(correction)
{
}

// The map is cloned before the groups are rebuilt, because they are bound to this object's own map
// and correction, not to other's. correctionComplete_ is taken over from other, not asked of the
// new correction.
SorelLikelihood::SorelLikelihood(const SorelLikelihood& other, const TagLifeCorrectionI& correction)
    : correctionComplete_(other.correctionComplete_), map_(other.map_->clone()),
      correction_(correction), logLikelihood_(other.logLikelihood_)
{
    groups_.reserve(other.groups_.size());
    for (const auto& group : other.groups_)
        groups_.push_back(std::make_unique<GroupLogLikelihood>(*group, *map_, correction_));
}

// Defined here, where ParameterMap and GroupLogLikelihood are complete types, as deleting through
// the unique_ptr members requires.
SorelLikelihood::~SorelLikelihood() = default;

double SorelLikelihood::value(const std::vector<double>& parameters)
{
    double sum = 0.0;
    for (const auto& group : groups_)
        sum += group->logLikelihood(parameters);
    // The raw sum is kept even when it is infinite or NaN; only the returned value is replaced, so
    // a minimizer sees a very poor but finite point.
    logLikelihood_ = sum;
    return std::isfinite(sum) ? -sum : std::numeric_limits<double>::max();
}

std::unique_ptr<ModeledEstimates>
SorelLikelihood::createEstimates(const std::vector<double>& parameters,
                                 const zor::Matrix<double>* covariance)
{
    // Called for its effect on logLikelihood_; the returned value has the opposite sign and may be
    // the replacement for a non-finite sum.
    value(parameters);
    return makeEstimates(parameters, logLikelihood_, covariance);
}

void SorelLikelihood::applyCommonParameters(const CheckMap& grid, bool usingVirtualRelease)
{
    applyEquateGrid(*map_, grid, usingVirtualRelease);
}

void SorelLikelihood::constrainSurvival(const CheckMap& grid)
{
    applySurvivalConstraintGrid(*map_, grid);
}

void SorelLikelihood::constrainCapture(const CheckMap& grid)
{
    applyCaptureConstraintGrid(*map_, grid);
}

int SorelLikelihood::parameterCount() const
{
    return map_->parameterCount();
}

void SorelLikelihood::addGroups(int release, const QVector<int>& binIds,
                                const QSet<int>& activeBinIds,
                                const std::function<const SorelStatistics*(int)>& binStatistics)
{
    // The group keeps the bin's position among all bins of the release, skipped ones included:
    // with ids 7, 9, 12 and 9 inactive, the groups get bins 0 and 2.
    for (int bin = 0; bin < binIds.size(); ++bin) {
        if (!activeBinIds.contains(binIds[bin]))
            continue;
        const SorelStatistics* statistics = binStatistics(bin);
        if (!statistics)
            continue;
        groups_.push_back(std::make_unique<GroupLogLikelihood>(
            release, bin, *map_, *statistics, correction_, historyConstant(*statistics)));
    }
}

SorelLikelihood::StartSource SorelLikelihood::startSource(const zor::StatisticsI* statistics)
{
    StartSource source;
    // The default of 0.0 would be clamped to 0.05; NaN makes a missing lambda start at 0.95, as
    // missing survival and capture cells do.
    source.lambda = std::numeric_limits<double>::quiet_NaN();
    if (!statistics)
        return source;
    const zor::CjsCalculator cjs(*statistics);
    // Element 0 stays an unused 0.0 so that columns index the vectors directly. The max keeps a
    // negative count from turning into a huge size.
    source.survival.assign(static_cast<size_t>(std::max(cjs.occasions, 0)), 0.0);
    source.capture = source.survival;
    for (int j = 1; j < cjs.occasions; ++j) {
        source.survival[static_cast<size_t>(j)] = cjs.survival(0, j);
        source.capture[static_cast<size_t>(j)] = cjs.detection(0, j);
    }
    if (!cjs.lambda.isEmpty())
        source.lambda = cjs.lambda[0];
    return source;
}

void SorelLikelihood::writeSurvivalStart(std::vector<double>& parameters, int row, int column,
                                         const StartSource& source) const
{
    // The clamp must come before the logit, which is infinite at 0 and 1. A start of 0.8 becomes
    // ln 4, about 1.39, for a logistic cell, and the limit 0.95 becomes ln 19, about 2.94.
    const double start = clampStart(cell(source.survival, column));
    ParameterMap::assign(parameters, map_->survivalIndex(row, column),
                         map_->isLogisticSurvival(row, column) ? std::log(start / (1.0 - start))
                                                               : start);
}

void SorelLikelihood::writeCaptureStart(std::vector<double>& parameters, int row, int column,
                                        const StartSource& source) const
{
    ParameterMap::assign(parameters, map_->captureIndex(row, column),
                         clampStart(cell(source.capture, column)));
}

void SorelLikelihood::writeLambdaStart(std::vector<double>& parameters, int row,
                                       const StartSource& source) const
{
    ParameterMap::assign(parameters, map_->lambdaIndex(row), clampStart(source.lambda));
}

double historyConstant(const SorelStatistics& statistics)
{
    // With 5 fish released and two histories seen 3 and 2 times, the result is ln 120 - ln 6 - ln
    // 2 = ln 10, about 2.30. Counts of zero can be skipped because ln Gamma(1) is 0.
    const int released = statistics.released(0, 0);
    double constant = released > 0 ? gammln(released + 1.0) : 0.0;
    for (const auto& entry : statistics.historyMap())
        if (entry.second > 0)
            constant -= gammln(entry.second + 1.0);
    return constant;
}

} // namespace sorel
