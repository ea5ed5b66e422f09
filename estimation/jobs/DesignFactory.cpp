/*
 * Builds the parts of a run's analysis for a study design through one template, DesignOf,
 * instantiated for the single, paired and triple designs. A factory keeps no data: the statistics
 * live in the DesignStatistics it is handed, at the holder its template argument names, and the
 * other parts go to the caller. createStatistics() has to fill that holder before the correction,
 * the corrected estimates or the likelihood is created, since all three are built from it. The
 * release map needs only the run inputs.
 */
#include "estimation/jobs/DesignFactory.h"

#include "estimation/estimates/PairedReleaseCjsEstimates.h"
#include "estimation/estimates/PairedReleaseCorrectedEstimates.h"
#include "estimation/estimates/SingleReleaseCjsEstimates.h"
#include "estimation/estimates/SingleReleaseCorrectedEstimates.h"
#include "estimation/estimates/TripleReleaseCjsEstimates.h"
#include "estimation/estimates/TripleReleaseCorrectedEstimates.h"
#include "estimation/jobs/RunInputs.h"
#include "estimation/likelihood/PairedReleaseLikelihood.h"
#include "estimation/likelihood/SingleReleaseLikelihood.h"
#include "estimation/likelihood/TripleReleaseLikelihood.h"
#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/PairedReleaseMapDb.h"
#include "estimation/taglife/PairedReleaseTagLifeCorrection.h"
#include "estimation/taglife/SingleReleaseMapDb.h"
#include "estimation/taglife/SingleReleaseTagLifeCorrection.h"
#include "estimation/taglife/TripleReleaseMapDb.h"
#include "estimation/taglife/TripleReleaseTagLifeCorrection.h"
#include "studydb/settings/StudyType.h"

#include <type_traits>

namespace sorel {

// Defaulted here and not in the header, where the held types are only declared: deleting through a
// unique_ptr needs the complete type, which the includes above supply.
DesignStatistics::DesignStatistics() = default;
DesignStatistics::~DesignStatistics() = default;

void DesignStatistics::clear()
{
    // The estimates go before the holder they were built from, the reverse of the order in
    // createStatistics().
    cjs.reset();
    single.reset();
    paired.reset();
    triple.reset();
}

namespace {

// A part of the run's dataset, followed by the rest of its arguments: of the single design, whose
// parts alone depend on the virtual release, with it.
template <typename Part, typename... Rest>
std::unique_ptr<Part> makeOfDataset(const RunInputs& run, const Rest&... rest)
{
    // Decided at compile time, and the branch not taken is not instantiated, so a part without the
    // longer constructor still compiles. The test follows implicit conversions: a part whose
    // constructor gained an int or bool after the dataset id would start receiving the virtual
    // release flag there.
    if constexpr (std::is_constructible_v<Part, int, bool, const Rest&...>)
        return std::make_unique<Part>(run.datasetId(), run.usingVirtualRelease(), rest...);
    else
        return std::make_unique<Part>(run.datasetId(), rest...);
}

// One design's types, and where its holder sits in DesignStatistics.
template <typename Statistics, typename CjsEstimates, typename MapDb, typename Correction,
          typename CorrectedEstimates, typename Likelihood,
          std::unique_ptr<Statistics> DesignStatistics::*holder>
class DesignOf : public DesignFactory {
public:
    void createStatistics(const RunInputs& run, DesignStatistics& statistics) const override
    {
        // The holder comes first because the CJS estimates are built from it. Holders of other
        // designs are left as they are; clear() empties them.
        statistics.*holder = makeOfDataset<Statistics>(run);
        statistics.cjs = std::make_unique<CjsEstimates>(*(statistics.*holder));
    }
    bool hasStatistics(const DesignStatistics& statistics) const override
    {
        return static_cast<bool>(statistics.*holder);
    }
    std::unique_ptr<ReleaseMap> createReleaseMap(const RunInputs& run) const override
    {
        return makeOfDataset<MapDb>(run);
    }
    std::unique_ptr<TagLifeCorrection> createCorrection(const DesignStatistics& statistics,
                                                        const SorelEnvironment& environment,
                                                        const ReleaseMap& releaseMap) const override
    {
        // Needs hasStatistics() to be true, as the holder is dereferenced; built() returns only
        // factories for which it is.
        return std::make_unique<Correction>(*(statistics.*holder), environment, releaseMap);
    }
    std::unique_ptr<CorrectedClosedFormEstimates>
    createCorrectedEstimates(const DesignStatistics& statistics,
                             const TagLifeCorrectionI& correction) const override
    {
        return std::make_unique<CorrectedEstimates>(*(statistics.*holder), correction);
    }
    std::unique_ptr<SorelLikelihood>
    createLikelihood(const RunInputs& run, const ReleaseMap& releaseMap,
                     const DesignStatistics& statistics,
                     const TagLifeCorrectionI& correction) const override
    {
        return makeOfDataset<Likelihood>(run, releaseMap, *(statistics.*holder), correction);
    }
};

using SingleDesign =
    DesignOf<SingleReleaseStatistics, SingleReleaseCjsEstimates, SingleReleaseMapDb,
             SingleReleaseTagLifeCorrection, SingleReleaseCorrectedEstimates,
             SingleReleaseLikelihood, &DesignStatistics::single>;
using PairedDesign =
    DesignOf<PairedReleaseStatistics, PairedReleaseCjsEstimates, PairedReleaseMapDb,
             PairedReleaseTagLifeCorrection, PairedReleaseCorrectedEstimates,
             PairedReleaseLikelihood, &DesignStatistics::paired>;
using TripleDesign =
    DesignOf<TripleReleaseStatistics, TripleReleaseCjsEstimates, TripleReleaseMapDb,
             TripleReleaseTagLifeCorrection, TripleReleaseCorrectedEstimates,
             TripleReleaseLikelihood, &DesignStatistics::triple>;

} // namespace

const DesignFactory* DesignFactory::ofStudyType(int studyType)
{
    // One stateless instance per design, made on the first call and kept until the program ends,
    // so callers must not delete the pointer.
    static const SingleDesign single;
    static const PairedDesign paired;
    static const TripleDesign triple;
    switch (studyType) {
    case SingleReleaseStudy:
        return &single;
    case PairedReleaseStudy:
        return &paired;
    case TripleReleaseStudy:
        return &triple;
    default:
        return nullptr;
    }
}

const DesignFactory* DesignFactory::built(int studyType, const DesignStatistics& statistics)
{
    if (!ofStudyType(studyType))
        return nullptr;
    // Relies on the study type values being consecutive and ending with the triple one, so that no
    // step yields a null factory. With only paired statistics held, a single-release study gets
    // the paired factory, while a triple-release study gets null, because the search does not go
    // back.
    for (int design = studyType; design <= TripleReleaseStudy; ++design) {
        const DesignFactory* factory = ofStudyType(design);
        if (factory->hasStatistics(statistics))
            return factory;
    }
    return nullptr;
}

} // namespace sorel
