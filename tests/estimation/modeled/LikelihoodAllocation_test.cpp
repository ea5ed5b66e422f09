// Counts the heap allocations of likelihood evaluations: this binary replaces malloc and the
// global operator new, so it holds nothing else.
#include "SimulatedStudyTest.h"
#include "tests/support/AllocationCounter.h"

#include "estimation/likelihood/PairedReleaseLikelihood.h"
#include "estimation/likelihood/SingleReleaseLikelihood.h"
#include "estimation/likelihood/TripleReleaseLikelihood.h"
#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/PairedReleaseMapDb.h"
#include "estimation/taglife/SingleReleaseMapDb.h"
#include "estimation/taglife/TagLifeCorrectionFixedAtOne.h"
#include "estimation/taglife/TripleReleaseMapDb.h"

#include <QVector>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace sorel;

namespace {

// Measures how many heap allocations repeated evaluations make, for a likelihood of any design.
// The counter runs only around the evaluations, and its result is taken before any test macro,
// since those may allocate themselves.
class LikelihoodAllocation : public SimulatedStudyTest {
protected:
    // Heap allocations made by 100 evaluations at the start values.
    static long allocationsOf(SorelLikelihood& likelihood)
    {
        std::vector<double> p(static_cast<size_t>(likelihood.parameterCount()), 0.0);
        likelihood.startValues(p);
        // One evaluation before counting, so that buffers set up on first use are not included.
        double sum = likelihood.value(p);
        allocation_counter::start();
        for (int i = 0; i < 100; ++i) {
            // Moves the point a little each time, so a result kept for unchanged parameters cannot
            // stand in for a real evaluation. After 100 steps the shift is only 0.0001.
            p[0] += 1e-6;
            sum += likelihood.value(p);
        }
        const long allocations = allocation_counter::stop();
        // Uses the sum, so the evaluations cannot be dropped as unused. It also fails for NaN,
        // which is neither below nor above 0.
        EXPECT_TRUE(sum < 0.0 || sum > 0.0);
        return allocations;
    }

    const TagLifeCorrectionFixedAtOne one;
};

std::vector<double>* volatile kept = nullptr; // so that the allocations are not elided

TEST_F(LikelihoodAllocation, TheCounterSeesAllocations)
{
    allocation_counter::start();
    kept = new std::vector<double>(3, 0.0);
    const long allocations = allocation_counter::stop();
    delete kept;
    // One allocation for the vector object and one for its three doubles. The delete comes after
    // the counter has stopped.
    EXPECT_EQ(allocations, 2);
}

void* (*volatile cAllocate)(std::size_t) = &std::malloc; // called through, so never elided
void* (*volatile cReallocate)(void*, std::size_t) = &std::realloc;
void* (*volatile cClear)(std::size_t, std::size_t) = &std::calloc;

TEST_F(LikelihoodAllocation, TheCounterSeesMallocAndQtContainers)
{
    allocation_counter::start();
    void* p = cAllocate(24);
    // Growing from 24 to 4096 bytes may move the block, but it counts as one call, so the three
    // functions give exactly 3.
    p = cReallocate(p, 4096);
    void* q = cClear(4, 8);
    const long direct = allocation_counter::stop();
    std::free(p);
    std::free(q);
    EXPECT_EQ(direct, 3);

    allocation_counter::start();
    QVector<double> values(50, 1.0); // Qt's containers allocate with malloc
    const long byQt = allocation_counter::stop();
    // Only a lower bound, because how many allocations the container makes is up to Qt.
    EXPECT_GE(byQt, 1);
    EXPECT_EQ(values.size(), 50);
}

// Expects zero for all three designs; a single allocation per evaluation would give 100. The two
// tests above give this zero its meaning by showing that the counter does see allocations.
TEST_F(LikelihoodAllocation, EvaluationsAllocateNothing)
{
    SimulatedStudy s = study({0.95, 0.9, 0.85, 0.9, 0.9}, {0.9, 0.8, 0.75, 0.8, 0.85});
    s.releases = {
        {QStringLiteral("RelA"), {{QStringLiteral("a1"), 100}, {QStringLiteral("a2"), 80}}, 0},
        {QStringLiteral("RelB"), {{QStringLiteral("b"), 150}}, 0},
        {QStringLiteral("RelC"), {{QStringLiteral("c"), 150}}, 2},
        {QStringLiteral("RelD"), {{QStringLiteral("d"), 150}}, 2}};

    // The second argument of load() selects the design: 2 for triple, 1 for paired and 0 for
    // single. The same simulated study serves all three.
    const int triple = load(s, 2, true);
    const TripleReleaseStatistics tripleStatistics(triple);
    const TripleReleaseMapDb tripleMap(triple);
    TripleReleaseLikelihood tripleLikelihood(triple, tripleMap, tripleStatistics, one);
    EXPECT_EQ(allocationsOf(tripleLikelihood), 0);

    // Each design needs its own dataset, statistics and release map, because the likelihood is
    // built from all of them together.
    const int paired = load(s, 1);
    const PairedReleaseStatistics pairedStatistics(paired);
    const PairedReleaseMapDb pairedMap(paired);
    PairedReleaseLikelihood pairedLikelihood(paired, pairedMap, pairedStatistics, one);
    EXPECT_EQ(allocationsOf(pairedLikelihood), 0);

    const int single = load(s, 0);
    const SingleReleaseStatistics singleStatistics(single, false);
    const SingleReleaseMapDb singleMap(single, false);
    SingleReleaseLikelihood singleLikelihood(single, false, singleMap, singleStatistics, one);
    EXPECT_EQ(allocationsOf(singleLikelihood), 0);
}

} // namespace
