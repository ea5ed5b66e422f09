#pragma once

#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/likelihood/CheckMap.h"
#include "numerics/optimize/Func.h"
#include "numerics/statistics/Matrix.h"

#include <QSet>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace zor {
class StatisticsI;
}

namespace sorel {

class GroupLogLikelihood;
class ParameterMap;
class SorelStatistics;
class TagLifeCorrectionI;

// The objective of the modeled (maximum-likelihood) estimation of a study design: the negative
// log-likelihood, summed over every (release, bin) group of tagged fish, of a Cormack-Jolly-Seber
// model whose detection chances are scaled by the tag-life correction. The bins of a release
// share the release's parameters (one map row per release) and differ only in their correction
// factors. The user's grids are applied to the parameter map before a fit; the fit runs on a
// vector of parameterCount() values.
//
// The statistics and the correction are not owned and must outlive the likelihood; the
// correction is read at every evaluation, so replicate factors put into it take effect at once.
// value() writes only into buffers allocated at construction.
class SorelLikelihood : public zor::Func {
public:
    ~SorelLikelihood() override;

    // Minus the summed group log-likelihoods; the largest double when that sum is not finite.
    double value(const std::vector<double>& parameters) final;

    // A likelihood of the same design, map (grids included), groups and start values that reads
    // the given correction: one per worker of a bootstrap, since an evaluation writes the
    // likelihood's buffers. The statistics are not read again; the correction must outlive the
    // copy.
    virtual std::unique_ptr<SorelLikelihood> clone(const TagLifeCorrectionI& correction) const = 0;

    // Writes a start value into every parameter a cell refers to: the closed-form CJS estimate
    // of each release, clamped to [0.05, 0.95] (0.95 for a non-number), on the logit scale for a
    // logistic survival cell. The vector must hold parameterCount() values.
    virtual void startValues(std::vector<double>& parameters) const = 0;

    // New modeled estimates of the design (owned by the caller) for the fitted parameters and
    // their covariance (null when none was computed), with the log-likelihood at parameters:
    // they are evaluated once more, since the latest evaluation may have been a Hessian's probe
    // or another fit's. The estimates refer to this likelihood's map, to parameters and to
    // covariance, which must outlive them unchanged.
    std::unique_ptr<ModeledEstimates> createEstimates(const std::vector<double>& parameters,
                                                      const zor::Matrix<double>* covariance);

    // The equate grid (common_params); its rows are read as the virtual release lays them out
    // when usingVirtualRelease.
    void applyCommonParameters(const CheckMap& grid, bool usingVirtualRelease);
    // The survival constraint grid (constrain_survival_params) and the capture constraint grid
    // (constrain_capture_params).
    virtual void constrainSurvival(const CheckMap& grid);
    virtual void constrainCapture(const CheckMap& grid);

    int parameterCount() const;
    const ParameterMap& parameterMap() const { return *map_; }
    // The tag-life correction had a factor for every cell when the likelihood was built.
    bool correctionComplete() const { return correctionComplete_; }
    // Sum of the group log-likelihoods at the most recent evaluation.
    double logLikelihood() const { return logLikelihood_; }
    int groupCount() const { return static_cast<int>(groups_.size()); }
    const GroupLogLikelihood& group(int index) const { return *groups_[index]; }

protected:
    SorelLikelihood(const TagLifeCorrectionI& correction, std::unique_ptr<ParameterMap> map);
    // The copy of clone(): other's map and groups, reading correction.
    SorelLikelihood(const SorelLikelihood& other, const TagLifeCorrectionI& correction);

    ParameterMap& map() { return *map_; }

    // The design's estimates of createEstimates, with the given log-likelihood.
    virtual std::unique_ptr<ModeledEstimates>
    makeEstimates(const std::vector<double>& parameters, double logLikelihood,
                  const zor::Matrix<double>* covariance) const = 0;

    // One group per bin of the release whose id is among activeBinIds (bins without an active
    // tag have none), built from binStatistics(bin index); binIds are the release's bins in
    // bin-index order.
    void addGroups(int release, const QVector<int>& binIds, const QSet<int>& activeBinIds,
                   const std::function<const SorelStatistics*(int)>& binStatistics);

    // Closed-form estimates of one release, the sources of its start values: survival and
    // capture by column (index 1 .. occasions-1 used), lambda.
    struct StartSource {
        std::vector<double> survival;
        std::vector<double> capture;
        double lambda = 0.0;
    };
    // From the release's statistics; a missing release gives not-a-number sources.
    static StartSource startSource(const zor::StatisticsI* statistics);
    // Writes the start value of one cell, when it has a parameter.
    void writeSurvivalStart(std::vector<double>& parameters, int row, int column,
                            const StartSource& source) const;
    void writeCaptureStart(std::vector<double>& parameters, int row, int column,
                           const StartSource& source) const;
    void writeLambdaStart(std::vector<double>& parameters, int row,
                          const StartSource& source) const;

private:
    bool correctionComplete_;
    std::unique_ptr<ParameterMap> map_;
    const TagLifeCorrectionI& correction_;
    std::vector<std::unique_ptr<GroupLogLikelihood>> groups_;
    double logLikelihood_ = 0.0;
};

// ln Gamma(R_0 + 1) minus the sum over the distinct histories of ln Gamma(n_h + 1): the
// multinomial constant of a group's log-likelihood.
double historyConstant(const SorelStatistics& statistics);

} // namespace sorel
