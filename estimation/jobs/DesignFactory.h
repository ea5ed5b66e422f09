#pragma once

#include <memory>

namespace sorel {

class CjsClosedFormEstimates;
class CorrectedClosedFormEstimates;
class PairedReleaseStatistics;
class ReleaseMap;
class SingleReleaseStatistics;
class SorelEnvironment;
class SorelLikelihood;
class TagLifeCorrection;
class TagLifeCorrectionI;
class TripleReleaseStatistics;
struct RunInputs;

// The statistics of a dataset under a study design: at most one holder, the design's, and the
// CJS estimates of its histories.
struct DesignStatistics {
    std::unique_ptr<CjsClosedFormEstimates> cjs;
    std::unique_ptr<SingleReleaseStatistics> single;
    std::unique_ptr<PairedReleaseStatistics> paired;
    std::unique_ptr<TripleReleaseStatistics> triple;

    DesignStatistics();
    ~DesignStatistics();
    void clear();
};

// What the data manager builds for one study design (a study_type value): its statistics and,
// from them, its release map, tag-life correction, corrected estimates and likelihood. The
// statistics given to a factory are those it holds in statistics (hasStatistics()). What is made
// of a dataset is made of the run's dataset and virtual release.
class DesignFactory {
public:
    virtual ~DesignFactory() = default;

    // The factory of the design of a study_type value; null for any other value.
    static const DesignFactory* ofStudyType(int studyType);
    // The design a study of studyType builds its correction and corrected estimates with: its
    // own when its statistics exist, else the first later design whose statistics exist (the
    // single-release type also takes paired or triple statistics); null when none has.
    static const DesignFactory* built(int studyType, const DesignStatistics& statistics);

    // Replaces statistics by this design's holder of the dataset and its CJS estimates.
    virtual void createStatistics(const RunInputs& run, DesignStatistics& statistics) const = 0;
    // Whether statistics holds this design's holder.
    virtual bool hasStatistics(const DesignStatistics& statistics) const = 0;

    virtual std::unique_ptr<ReleaseMap> createReleaseMap(const RunInputs& run) const = 0;
    // None of the arguments is owned; all must outlive the result.
    virtual std::unique_ptr<TagLifeCorrection>
    createCorrection(const DesignStatistics& statistics, const SorelEnvironment& environment,
                     const ReleaseMap& releaseMap) const = 0;
    virtual std::unique_ptr<CorrectedClosedFormEstimates>
    createCorrectedEstimates(const DesignStatistics& statistics,
                             const TagLifeCorrectionI& correction) const = 0;
    // May throw what the likelihood's construction throws.
    virtual std::unique_ptr<SorelLikelihood>
    createLikelihood(const RunInputs& run, const ReleaseMap& releaseMap,
                     const DesignStatistics& statistics,
                     const TagLifeCorrectionI& correction) const = 0;
};

} // namespace sorel
