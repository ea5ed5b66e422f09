/*
 * Feeds the corrected-estimate calculators from memory, so that a test chooses survivals, factors
 * and their covariances freely. The setters of FakeCjs write into the same CjsCalculator records
 * that its getters, bin() and release() expose, so a later change shows through each of these
 * routes. FakeCorrection keeps its factors and covariances in maps and answers -1 for an entry
 * that was not set. Both fakes can shift a value in place, which lets a calculator already built
 * on them be evaluated at a nearby point.
 */
#include "CorrectedFakes.h"

#include "numerics/statistics/StatisticsI.h"

namespace {

// Counts that leave every record cell for the test to set.
class EmptyStatistics : public zor::StatisticsI {
public:
    explicit EmptyStatistics(int occasions) : occasions_(occasions) {}
    int groupCount() const override { return 1; }
    int occasionCount() const override { return occasions_; }
    int released(int, int) const override { return 1; }
    int releasedRedetected(int, int) const override { return 1; }
    int redetected(int, int) const override { return 1; }
    int missedRedetectedLater(int, int) const override { return 1; }
    void resize(int, int) override {}

private:
    int occasions_;
};

} // namespace

FakeCjs::FakeCjs(int releases, int occasions)
{
    const EmptyStatistics statistics(occasions);
    for (int r = 0; r < releases; ++r) {
        records_.push_back(std::make_unique<zor::CjsCalculator>(statistics));
        // Zeroed so that a pair of reaches the test leaves out counts as uncorrelated. The
        // survivals are not written here: a test sets those it reads.
        zor::Matrix<double>& covariance = records_.back()->survivalCovariance[0];
        for (int i = 0; i < covariance.rows; ++i)
            for (int j = 0; j < covariance.cols; ++j)
                covariance(i, j) = 0.0;
    }
}

void FakeCjs::setSurvival(int release, int reach, double value, double variance)
{
    records_[release]->survival(0, reach) = value;
    records_[release]->survivalCovariance[0](reach, reach) = variance;
}

void FakeCjs::setCovariance(int release, int reach1, int reach2, double value)
{
    records_[release]->survivalCovariance[0](reach1, reach2) = value;
    // Both halves of the matrix are written, so the order of the reaches does not matter to a
    // reader.
    records_[release]->survivalCovariance[0](reach2, reach1) = value;
}

void FakeCjs::shiftSurvival(int release, int reach, double delta)
{
    records_[release]->survival(0, reach) += delta;
}

double FakeCjs::survival(int release, int reach) const
{
    return records_[release]->survival(0, reach);
}

double FakeCjs::survivalVariance(int release, int reach) const
{
    return records_[release]->survivalCovariance[0](reach, reach);
}

double FakeCjs::survivalCovariance(int release, int reach1, int reach2) const
{
    return records_[release]->survivalCovariance[0](reach1, reach2);
}

int FakeCjs::binCount(int) const
{
    return 1;
}

const zor::CjsCalculator* FakeCjs::bin(int release, int) const
{
    // The fake keeps ownership, and bin 0 is the same record as the release itself.
    return records_[release].get();
}

const zor::CjsCalculator* FakeCjs::release(int release) const
{
    return records_[release].get();
}

void FakeCorrection::setFactor(int release, int site, double value, double variance)
{
    factors_[{release, site}] = {value, variance};
}

void FakeCorrection::setCovariance(int release1, int site1, int release2, int site2, double value)
{
    covariances_[{release1, site1, release2, site2}] = value;
    covariances_[{release2, site2, release1, site1}] = value;
}

void FakeCorrection::shiftFactor(int release, int site, double delta)
{
    // Call setFactor first: on an unset key the map would create a factor and variance of 0 and
    // shift that.
    factors_[{release, site}].first += delta;
}

double FakeCorrection::correction(int release, int, int site) const
{
    const auto found = factors_.find({release, site});
    return found == factors_.end() ? -1.0 : found->second.first;
}

double FakeCorrection::correctionVariance(int release, int, int site) const
{
    const auto found = factors_.find({release, site});
    return found == factors_.end() ? -1.0 : found->second.second;
}

double FakeCorrection::correctionCovariance(int release1, int, int site1, int release2, int,
                                            int site2) const
{
    // A factor's covariance with itself is its variance, so it comes from the factor map and a
    // value stored for such a pair in covariances_ is not read.
    if (release1 == release2 && site1 == site2)
        return correctionVariance(release1, 0, site1);
    const auto found = covariances_.find({release1, site1, release2, site2});
    return found == covariances_.end() ? -1.0 : found->second;
}
