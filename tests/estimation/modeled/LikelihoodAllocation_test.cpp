// Counts the heap allocations of likelihood evaluations: this binary replaces the global
// operator new, so it holds nothing else.
#include "SimulatedStudyTest.h"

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

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace sorel;

namespace {

class LikelihoodAllocation : public SimulatedStudyTest {
protected:
    // Heap allocations made by 100 evaluations at the start values.
    static long allocationsOf(SorelLikelihood& likelihood)
    {
        std::vector<double> p(static_cast<size_t>(likelihood.parameterCount()), 0.0);
        likelihood.startValues(p);
        double sum = likelihood.value(p);
        allocations = 0;
        counting = true;
        for (int i = 0; i < 100; ++i) {
            p[0] += 1e-6;
            sum += likelihood.value(p);
        }
        counting = false;
        EXPECT_TRUE(sum < 0.0 || sum > 0.0);
        return allocations;
    }

    const TagLifeCorrectionFixedAtOne one;
};

std::vector<double>* volatile kept = nullptr; // so that the allocations are not elided

TEST_F(LikelihoodAllocation, TheCounterSeesAllocations)
{
    allocations = 0;
    counting = true;
    kept = new std::vector<double>(3, 0.0);
    counting = false;
    delete kept;
    EXPECT_EQ(allocations, 2);
}

TEST_F(LikelihoodAllocation, EvaluationsAllocateNothing)
{
    SimulatedStudy s = study({0.95, 0.9, 0.85, 0.9, 0.9}, {0.9, 0.8, 0.75, 0.8, 0.85});
    s.releases = {
        {QStringLiteral("RelA"), {{QStringLiteral("a1"), 100}, {QStringLiteral("a2"), 80}}, 0},
        {QStringLiteral("RelB"), {{QStringLiteral("b"), 150}}, 0},
        {QStringLiteral("RelC"), {{QStringLiteral("c"), 150}}, 2},
        {QStringLiteral("RelD"), {{QStringLiteral("d"), 150}}, 2}};

    const int triple = load(s, 2, true);
    const TripleReleaseStatistics tripleStatistics(triple);
    const TripleReleaseMapDb tripleMap(triple);
    TripleReleaseLikelihood tripleLikelihood(triple, tripleMap, tripleStatistics, one);
    EXPECT_EQ(allocationsOf(tripleLikelihood), 0);

    const int paired = load(s, 1);
    const PairedReleaseStatistics pairedStatistics(paired);
    const PairedReleaseMapDb pairedMap(paired);
    PairedReleaseLikelihood pairedLikelihood(paired, pairedMap, pairedStatistics, one);
    EXPECT_EQ(allocationsOf(pairedLikelihood), 0);

    const int single = load(s, 0);
    const SingleReleaseStatistics singleStatistics(single);
    const SingleReleaseMapDb singleMap(single);
    SingleReleaseLikelihood singleLikelihood(single, singleMap, singleStatistics, one);
    EXPECT_EQ(allocationsOf(singleLikelihood), 0);
}

} // namespace
