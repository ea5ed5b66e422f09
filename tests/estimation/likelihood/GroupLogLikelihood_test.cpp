#include "estimation/likelihood/GroupLogLikelihood.h"
#include "estimation/likelihood/SingleReleaseParameterMap.h"
#include "estimation/likelihood/SorelLikelihood.h"
#include "estimation/statistics/SorelStatistics.h"
#include "estimation/taglife/TagLifeCorrectionFixedAtOne.h"
#include "numerics/statistics/CjsCalculator.h"
#include "numerics/statistics/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

using namespace sorel;

namespace {

// Statistics of one release group from weighted histories given as code strings ("111").
class HistoryStatistics : public zor::Statistics {
public:
    HistoryStatistics(int occasions, std::initializer_list<std::pair<const char*, int>> histories)
    {
        resize(1, occasions);
        QVector<int> groups;
        QVector<QVector<int>> codes;
        QVector<int> counts;
        for (const auto& h : histories) {
            QVector<int> history;
            for (const char* c = h.first; *c; ++c)
                history.append(*c - '0');
            groups.append(0);
            codes.append(history);
            counts.append(h.second);
        }
        accumulate(groups, codes, counts);
    }
};

// A study database group's statistics from listed histories, with the history map the
// likelihood's constant is computed from (every possible history seeded with count 0).
class ListedHistories : public SorelStatistics {
public:
    ListedHistories(int occasions, std::initializer_list<std::pair<const char*, int>> histories)
    {
        resize(1, occasions);
        for (const auto& h : histories) {
            QVector<int> history;
            for (const char* c = h.first; *c; ++c)
                history.append(*c - '0');
            for (int n = 0; n < h.second; ++n)
                addHistory(history);
        }
        QVector<int> groups;
        QVector<QVector<int>> codes;
        QVector<int> counts;
        for (const auto& entry : historyMap()) {
            if (entry.second == 0)
                continue;
            groups.append(0);
            codes.append(entry.first);
            counts.append(entry.second);
        }
        accumulate(groups, codes, counts);
    }
};

// Correction factors by site index (the same for every release and bin).
class SiteCorrection : public TagLifeCorrectionI {
public:
    explicit SiteCorrection(std::vector<double> factors) : factors_(std::move(factors)) {}
    void setFactors(std::vector<double> factors) { factors_ = std::move(factors); }
    double correction(int, int, int site) const override { return factors_[site]; }
    double correctionVariance(int, int, int) const override { return 0.0; }
    double correctionCovariance(int, int, int, int, int, int) const override { return 0.0; }
    bool isComplete() const override { return true; }

private:
    std::vector<double> factors_;
};

// 100 fish over a release and two sites, the last reached only through lambda:
// R0 = 100, r0 = 90, m1 = 80, z1 = 10, R1 = 80, r1 = 60.
HistoryStatistics hundredFish()
{
    return HistoryStatistics(2, {{"111", 60}, {"101", 10}, {"110", 20}, {"100", 10}});
}

TEST(GroupLogLikelihood, IsTheCjsLikelihoodWithChiOneMinusLambdaWhenTagsNeverFail)
{
    const HistoryStatistics statistics = hundredFish();
    const SingleReleaseParameterMap map(1, 2); // survival 0, capture 1, lambda 2
    const TagLifeCorrectionFixedAtOne correction;
    GroupLogLikelihood group(0, 0, map, statistics, correction, 1.5);

    const double s = 0.9, p = 0.8, lambda = 0.7;
    const double chi1 = 1 - lambda;
    const double chi0 = (1 - p) * s * chi1 + (1 - s);
    const double expected = 1.5 + 90 * std::log(s) + 80 * std::log(p) + 10 * std::log(1 - p) +
                            70 * std::log(lambda) + 10 * std::log(chi0) + 20 * std::log(chi1);
    EXPECT_NEAR(group.logLikelihood({s, p, lambda}), expected, 1e-10);
}

TEST(GroupLogLikelihood, ClosedFormCjsEstimatesMaximiseIt)
{
    const HistoryStatistics statistics = hundredFish();
    const zor::CjsCalculator cjs(statistics);
    const SingleReleaseParameterMap map(1, 2);
    const TagLifeCorrectionFixedAtOne correction;
    GroupLogLikelihood group(0, 0, map, statistics, correction, 0.0);

    std::vector<double> x = {cjs.survival(0, 1), cjs.detection(0, 1), cjs.lambda[0]};
    EXPECT_NEAR(x[0], 14.0 / 15.0, 1e-12);
    const double top = group.logLikelihood(x);
    // Zero central slope in every parameter, and lower values on both sides.
    const auto moved = [&](size_t i, double h) {
        std::vector<double> y = x;
        y[i] += h;
        return group.logLikelihood(y);
    };
    for (size_t i = 0; i < x.size(); ++i) {
        const double h = 1e-6;
        EXPECT_NEAR((moved(i, h) - moved(i, -h)) / (2 * h), 0.0, 1e-5) << "parameter " << i;
        EXPECT_LT(moved(i, 1e-3), top);
        EXPECT_LT(moved(i, -1e-3), top);
    }
}

TEST(GroupLogLikelihood, TagSurvivalScalesTheChanceOfBeingSeenAgain)
{
    const HistoryStatistics statistics = hundredFish();
    const SingleReleaseParameterMap map(1, 2);
    const SiteCorrection correction({-5.0, 0.9, 0.8}); // site index 0 is the release: L = 1
    GroupLogLikelihood group(0, 0, map, statistics, correction, 0.0);

    const double s = 0.9, p = 0.8, lambda = 0.7, l1 = 0.9, l2 = 0.8;
    const double chi1 = l1 - lambda * l2;
    const double chi0 = (1 - p) * s * chi1 + (1 - l1 * s);
    const double expected = 90 * std::log(s) + 80 * std::log(p) + 10 * std::log(1 - p) +
                            70 * std::log(l2 * lambda) + 10 * std::log(chi0) + 20 * std::log(chi1);
    EXPECT_NEAR(group.logLikelihood({s, p, lambda}), expected, 1e-10);
}

// Every evaluation gives what a fresh group gives at its parameters and factors, bit for bit,
// whatever the group evaluated before: one parameter moved at a time and back, as a fit's
// gradient moves them, new correction factors (a replicate's) between evaluations, and a copy
// that reads another correction.
TEST(GroupLogLikelihood, AnEvaluationDoesNotDependOnTheOnesBefore)
{
    const HistoryStatistics statistics = hundredFish();
    const SingleReleaseParameterMap map(1, 2);
    SiteCorrection correction({-5.0, 0.9, 0.8});
    GroupLogLikelihood group(0, 0, map, statistics, correction, 0.0);
    const std::vector<std::vector<double>> steps{{0.9, 0.8, 0.7},
                                                 {0.9 + 1e-6, 0.8, 0.7},
                                                 {0.9, 0.8 + 1e-6, 0.7},
                                                 {0.9, 0.8, 0.7},
                                                 {0.9, 0.8, 0.7 + 1e-6}};
    const auto expectFresh = [&](GroupLogLikelihood& evaluated, const TagLifeCorrectionI& read) {
        for (const std::vector<double>& p : steps) {
            GroupLogLikelihood fresh(0, 0, map, statistics, read, 0.0);
            EXPECT_EQ(evaluated.logLikelihood(p), fresh.logLikelihood(p));
        }
    };
    expectFresh(group, correction);
    correction.setFactors({-5.0, 0.95, 0.7});
    expectFresh(group, correction);
    const SiteCorrection other({-5.0, 0.85, 0.6});
    GroupLogLikelihood copy(group, map, other);
    expectFresh(copy, other);
}

TEST(GroupLogLikelihood, AGroupWithoutFishContributesItsConstantOnly)
{
    const HistoryStatistics empty(3, {});
    const SingleReleaseParameterMap map(1, 3);
    const TagLifeCorrectionFixedAtOne correction;
    GroupLogLikelihood group(0, 0, map, empty, correction, 0.0);
    EXPECT_EQ(group.logLikelihood({0.5, 0.5, 1.5, -2.0, 0.5}), 0.0);
}

TEST(GroupLogLikelihood, UnusableProbabilitiesGiveANonFiniteValue)
{
    const HistoryStatistics statistics = hundredFish();
    const SingleReleaseParameterMap map(1, 2);
    const TagLifeCorrectionFixedAtOne correction;
    GroupLogLikelihood group(0, 0, map, statistics, correction, 0.0);
    EXPECT_FALSE(std::isfinite(group.logLikelihood({0.9, 1.2, 0.7})));  // ln(1 - p), 10 missed
    EXPECT_FALSE(std::isfinite(group.logLikelihood({0.9, 0.8, 1.0})));  // chi = 0, 20 unseen
    EXPECT_FALSE(std::isfinite(group.logLikelihood({-0.1, 0.8, 0.7}))); // ln of a negative
    EXPECT_TRUE(std::isfinite(group.logLikelihood({1.05, 0.8, 0.7})));  // no bound above 1 itself
}

TEST(HistoryConstant, IsTheLogOfTheMultinomialCoefficientOfTheGroupsHistories)
{
    // 7 fish in four distinct histories: ln(7! / (3! 2! 1! 1!)) = ln 420.
    const ListedHistories statistics(2, {{"111", 3}, {"101", 2}, {"110", 1}, {"100", 1}});
    ASSERT_EQ(statistics.released(0, 0), 7);
    EXPECT_NEAR(historyConstant(statistics), std::log(420.0), 1e-12);
    EXPECT_NEAR(historyConstant(statistics), std::lgamma(8.0) - std::lgamma(4.0) - std::lgamma(3.0),
                1e-12);

    // One history shared by every fish: the coefficient is 1.
    EXPECT_NEAR(historyConstant(ListedHistories(3, {{"1101", 12}})), 0.0, 1e-12);
    EXPECT_EQ(historyConstant(ListedHistories(3, {})), 0.0);
}

TEST(GroupLogLikelihood, RefusesAGroupLongerThanItsMapRow)
{
    const HistoryStatistics statistics(4, {{"11111", 3}});
    const SingleReleaseParameterMap map(1, 3);
    const TagLifeCorrectionFixedAtOne correction;
    EXPECT_THROW(GroupLogLikelihood(0, 0, map, statistics, correction, 0.0), std::invalid_argument);
    EXPECT_THROW(GroupLogLikelihood(1, 0, map, hundredFish(), correction, 0.0),
                 std::invalid_argument);
}

} // namespace
