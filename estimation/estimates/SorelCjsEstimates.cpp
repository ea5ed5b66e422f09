/*
 * Holds one calculator per release and per bin and answers queries by looking up the record and
 * passing it to the cjsRecord helpers. A derived class fills it by calling addRelease and then
 * addBin for that release's bins, so the two vectors stay parallel. The lookups turn an index out
 * of range into a null record or a count of 0.
 */
#include "estimation/estimates/SorelCjsEstimates.h"

#include "estimation/estimates/CjsRecord.h"
#include "numerics/statistics/CjsCalculator.h"

namespace sorel {

SorelCjsEstimates::SorelCjsEstimates() = default;
// Defined here, where CjsCalculator is complete, because destroying the unique_ptr records needs
// the full type.
SorelCjsEstimates::~SorelCjsEstimates() = default;

void SorelCjsEstimates::addRelease(const zor::StatisticsI& statistics)
{
    releases_.push_back(std::make_unique<zor::CjsCalculator>(statistics));
    // An empty bin list is added even for a release without bins, which keeps bins_ in step with
    // releases_.
    bins_.emplace_back();
}

void SorelCjsEstimates::addBin(const zor::StatisticsI& statistics)
{
    // Needs an earlier addRelease, since back() on an empty vector is undefined.
    bins_.back().push_back(std::make_unique<zor::CjsCalculator>(statistics));
}

double SorelCjsEstimates::survival(int release, int reach) const
{
    // The parameter hides the method of the same name, hence this->.
    return cjsRecord::survival(this->release(release), reach);
}

double SorelCjsEstimates::survivalVariance(int release, int reach) const
{
    // The variance is the covariance of a reach with itself.
    return cjsRecord::survivalCovariance(this->release(release), reach, reach);
}

double SorelCjsEstimates::survivalCovariance(int release, int reach1, int reach2) const
{
    return cjsRecord::survivalCovariance(this->release(release), reach1, reach2);
}

int SorelCjsEstimates::binCount(int release) const
{
    if (release < 0 || release >= static_cast<int>(bins_.size()))
        return 0;
    return static_cast<int>(bins_[static_cast<std::size_t>(release)].size());
}

const zor::CjsCalculator* SorelCjsEstimates::bin(int release, int bin) const
{
    // A bad release has a bin count of 0, so this one test covers both indexes.
    if (bin < 0 || bin >= binCount(release))
        return nullptr;
    return bins_[static_cast<std::size_t>(release)][static_cast<std::size_t>(bin)].get();
}

const zor::CjsCalculator* SorelCjsEstimates::release(int release) const
{
    if (release < 0 || release >= static_cast<int>(releases_.size()))
        return nullptr;
    return releases_[static_cast<std::size_t>(release)].get();
}

} // namespace sorel
