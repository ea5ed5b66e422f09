#pragma once

#include "estimation/estimates/SorelCjsEstimatesI.h"
#include "estimation/statistics/SingleReleaseStatisticsI.h"
#include "estimation/statistics/TripleReleaseStatisticsI.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "numerics/statistics/CjsCalculator.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

// Made-up inputs for the corrected-estimate calculators: CJS records whose survival values
// and covariances the test sets, one bin per release with the release's own values.
class FakeCjs : public sorel::SorelCjsEstimatesI {
public:
    // Releases with reaches 1 .. reaches - 1 (records of that many occasions).
    FakeCjs(int releases, int occasions);

    void setSurvival(int release, int reach, double value, double variance);
    void setCovariance(int release, int reach1, int reach2, double value);
    // Shifts one survival (for numerical derivatives).
    void shiftSurvival(int release, int reach, double delta);

    double survival(int release, int reach) const override;
    double survivalVariance(int release, int reach) const override;
    double survivalCovariance(int release, int reach1, int reach2) const override;
    int binCount(int release) const override;
    const zor::CjsCalculator* bin(int release, int bin) const override;
    const zor::CjsCalculator* release(int release) const override;

private:
    std::vector<std::unique_ptr<zor::CjsCalculator>> records_;
};

// Factors by (release, site) of bin 0, with variances and covariances.
class FakeCorrection : public sorel::TagLifeCorrectionI {
public:
    void setFactor(int release, int site, double value, double variance);
    void setCovariance(int release1, int site1, int release2, int site2, double value);
    void shiftFactor(int release, int site, double delta);

    double correction(int release, int bin, int site) const override;
    double correctionVariance(int release, int bin, int site) const override;
    double correctionCovariance(int release1, int bin1, int site1, int release2, int bin2,
                                int site2) const override;
    bool isComplete() const override { return true; }

private:
    std::map<std::pair<int, int>, std::pair<double, double>> factors_;
    std::map<std::tuple<int, int, int, int>, double> covariances_;
};

// Numbers released per release, one bin each.
class FakeStatistics : public sorel::SingleReleaseStatisticsI,
                       public sorel::TripleReleaseStatisticsI {
public:
    explicit FakeStatistics(std::vector<int> released, int binsPerRelease = 1)
        : released_(std::move(released)), bins_(binsPerRelease)
    {
    }
    int releaseCount() const override { return static_cast<int>(released_.size()); }
    int released(int release, int occasion) const override
    {
        return occasion == 0 ? released_[release] : -1;
    }
    int binCount(int) const override { return bins_; }

private:
    std::vector<int> released_;
    int bins_;
};
