/*
 * Compares the closed-form CJS estimates of the single, paired and triple designs with tables of
 * exact fractions. Each test fills an array of Record and hands it to expectEstimates, which for
 * both file layouts loads the study, drops the detection indexes, builds the statistics and then
 * the estimates, and runs expectRecord over the array. The bin number of a record decides whether
 * the release or the bin readers are called, and expectClose compares each pair of numbers. The
 * fractions belong to the fixture files, so a changed fixture needs them worked out again.
 */
#include "../support/EstimationTest.h"

#include "estimation/estimates/PairedReleaseCjsEstimates.h"
#include "estimation/estimates/SingleReleaseCjsEstimates.h"
#include "estimation/estimates/TripleReleaseCjsEstimates.h"
#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "studydb/settings/StudyType.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using sorel::EstimatesI;

// The expected values were worked out in exact rational arithmetic from the fixture files'
// histories: the counts R, r, m and z by the accumulation rules, then the closed-form CJS
// estimates, variances and covariances, independently of this program. Both layouts of each
// study must give them; the detection indexes are dropped so that the rows of a tag come back
// as scattered as the one-detection-per-line files list them.
struct Record {
    // Only labels a failure; the release and bin numbers select what is read.
    const char* name;
    int release;
    int bin; // -1: the release's own record
    // Per reach i = 1 .. K-1.
    std::vector<double> survival;
    std::vector<double> survivalVariance;
    std::vector<double> survivalCovarianceWithNext; // reach i with i + 1 (lambda after the last)
    std::vector<double> capture;
    std::vector<double> captureVariance;
    // In the last reach survival and capture cannot be told apart, so only their product is
    // estimated, and it has no entry in the survival and capture vectors.
    double lambda;
    // Binomial, lambda * (1 - lambda) / n: for Rel1, 9/13 with n = 13 gives (9/13) * (4/13) / 13 =
    // 36/2197.
    double lambdaVariance;
    // Product of the survivals up to reach i: for Rel1 B it is 10/9 at reach 1 and 10/9 * 3/5 =
    // 2/3 at reach 2.
    std::vector<double> cumulativeSurvival;
    // Includes the covariance of the reaches. For Rel1 B at reach 2: (3/5)^2 * 5/243 + (10/9)^2 *
    // 6/125 + 2 * (2/3) * (-1/45) = 1/135 + 8/135 - 4/135 = 1/27.
    std::vector<double> cumulativeSurvivalVariance;
};

// The tolerance is relative, about 8.9e-13 for an expected 8/9, so small variances are held to the
// same precision as survivals. For an expected 0 it would shrink to 0 and demand an exact match,
// hence the absolute 1e-15.
void expectClose(double expected, double actual, const char* what, int reach)
{
    const double tolerance = expected == 0.0 ? 1e-15 : 1e-12 * std::abs(expected);
    EXPECT_NEAR(expected, actual, tolerance) << what << " at reach " << reach;
}

// The length of the survival vector sets how many reaches are checked. The other vectors are
// indexed by the same k without a size test, so a record must give each of them at least as many
// entries.
void expectRecord(const EstimatesI& e, const Record& x)
{
    SCOPED_TRACE(x.name);
    const int r = x.release;
    const int b = x.bin;
    const bool bin = b >= 0;
    for (int k = 0; k < static_cast<int>(x.survival.size()); ++k) {
        // Vectors count from 0 and reaches from 1; reach 0 holds no estimate.
        const int i = k + 1;
        expectClose(x.survival[k], bin ? e.binSurvival(r, b, i) : e.survival(r, i), "S", i);
        expectClose(x.survivalVariance[k],
                    bin ? e.binSurvivalVariance(r, b, i) : e.survivalVariance(r, i), "var S", i);
        // At the last k, i + 1 is the lambda reach: with two survivals, k = 1 asks for reach 2
        // with reach 3.
        expectClose(x.survivalCovarianceWithNext[k],
                    bin ? e.binSurvivalCovariance(r, b, i, r, b, i + 1)
                        : e.survivalCovariance(r, i, r, i + 1),
                    "cov S", i);
        expectClose(x.capture[k], bin ? e.binCapture(r, b, i) : e.capture(r, i), "P", i);
        expectClose(x.captureVariance[k],
                    bin ? e.binCaptureVariance(r, b, i) : e.captureVariance(r, i), "var P", i);
        expectClose(x.cumulativeSurvival[k],
                    bin ? e.binCumulativeSurvival(r, b, i) : e.cumulativeSurvival(r, i), "cum", i);
        expectClose(x.cumulativeSurvivalVariance[k],
                    bin ? e.binCumulativeSurvivalVariance(r, b, i)
                        : e.cumulativeSurvivalVariance(r, i),
                    "var cum", i);
    }
    // Lambda is read without a reach; the 0 is only the number printed in a failure message.
    expectClose(x.lambda, bin ? e.binLambda(r, b) : e.lambda(r), "lambda", 0);
    expectClose(x.lambdaVariance, bin ? e.binLambdaVariance(r, b) : e.lambdaVariance(r),
                "var lambda", 0);
}

// Appended to the study name, so "single" gives single_per_tag.csv and single_per_detection.csv.
const char* const layouts[] = {"_per_tag.csv", "_per_detection.csv"};

// Wraps the constructor in a function, since a constructor itself cannot be passed as
// makeStatistics.
sorel::SingleReleaseStatistics singleStatistics(int dataset, bool usingVirtualRelease)
{
    return sorel::SingleReleaseStatistics(dataset, usingVirtualRelease);
}

QString fixture(const char* study, const char* layout)
{
    return QString::fromLatin1(study) + QString::fromLatin1(layout);
}

// Loads the study of both layouts and checks every record of its CJS estimates.
class CjsValuesTest : public EstimationTest {
protected:
    struct Study {
        const char* name;
        int studyType;
        bool usingVirtualRelease;
        int releaseCount;
        // Counts the lambda reach too, so it is one more than the number of survivals in the
        // longest record.
        int reachCount;
    };

    // makeStatistics(dataset, usingVirtualRelease) gives the design's statistics.
    template <class Estimates, class MakeStatistics, std::size_t N>
    void expectEstimates(const Study& study, MakeStatistics makeStatistics,
                         const Record (&records)[N])
    {
        for (const char* layout : layouts) {
            SCOPED_TRACE(layout);
            const int dataset =
                loadStudy(fixture(study.name, layout), study.studyType, study.usingVirtualRelease);
            // A failed load returns from this function at once, so a layout after it is not tried.
            ASSERT_GT(dataset, 0);
            // Has to come after the load and before the statistics are built, or the scattered row
            // order would not be put to the test.
            dropDetectionIndexes();
            const auto statistics = makeStatistics(dataset, study.usingVirtualRelease);
            const Estimates estimates(statistics);
            EXPECT_EQ(study.releaseCount, estimates.releaseCount());
            EXPECT_EQ(study.reachCount, estimates.reachCount());
            for (const Record& record : records)
                expectRecord(estimates, record);
        }
    }
};

// Survivals above 1, such as 13/12 for bin A, are expected: the closed forms are not cut off at 1.
// A capture of exactly 1, as in bin B, has variance 0.
TEST_F(CjsValuesTest, SingleReleaseDesign)
{
    const Record records[] = {
        {"Rel1",
         0,
         -1,
         {45.0 / 49, 133.0 / 144},
         {668.0 / 151263, 14189.0 / 1492992},
         {-19.0 / 21168, -7.0 / 1872},
         {119.0 / 135, 63.0 / 76},
         {2058224.0 / 332150625, 25389.0 / 2085136},
         9.0 / 13,
         36.0 / 2197,
         {45.0 / 49, 95.0 / 112},
         {668.0 / 151263, 5254099.0 / 512096256}},
        {"Rel1 A",
         0,
         0,
         {13.0 / 15, 13.0 / 12},
         {26.0 / 3375, 11.0 / 1728},
         {0.0, -1.0 / 108},
         {12.0 / 13, 10.0 / 13},
         {12.0 / 2197, 590.0 / 28561},
         2.0 / 3,
         2.0 / 81,
         {13.0 / 15, 169.0 / 180},
         {26.0 / 3375, 8957.0 / 648000}},
        {"Rel1 B",
         0,
         1,
         {10.0 / 9, 3.0 / 5},
         {5.0 / 243, 6.0 / 125},
         {-1.0 / 45, 0.0},
         {3.0 / 4, 1.0},
         {3.0 / 64, 0.0},
         3.0 / 4,
         3.0 / 64,
         {10.0 / 9, 2.0 / 3},
         {5.0 / 243, 1.0 / 27}},
    };
    expectEstimates<sorel::SingleReleaseCjsEstimates>(
        {"single", sorel::SingleReleaseStudy, false, 1, 3}, singleStatistics, records);
}

// The virtual release of Rel1 formed at Weir, seen at Bridge and Mouth.
TEST_F(CjsValuesTest, SingleReleaseDesignWithTheVirtualRelease)
{
    // With one reach fewer there is a single survival before lambda, so the only covariance is the
    // one with lambda, and the cumulative survival and its variance repeat those of reach 1.
    const Record records[] = {
        {"V1 Rel1",
         0,
         -1,
         {59.0 / 64},
         {625.0 / 65536},
         {-3.0 / 704},
         {48.0 / 59},
         {172128.0 / 12117361},
         8.0 / 11,
         24.0 / 1331,
         {59.0 / 64},
         {625.0 / 65536}},
        {"V1 Rel1 A",
         0,
         0,
         {61.0 / 55},
         {1866.0 / 166375},
         {-3.0 / 220},
         {45.0 / 61},
         {355680.0 / 13845841},
         5.0 / 8,
         15.0 / 512,
         {61.0 / 55},
         {1866.0 / 166375}},
        {"V1 Rel1 B",
         0,
         1,
         {3.0 / 5},
         {6.0 / 125},
         {0.0},
         {1.0},
         {0.0},
         1.0,
         0.0,
         {3.0 / 5},
         {6.0 / 125}},
    };
    expectEstimates<sorel::SingleReleaseCjsEstimates>(
        {"single", sorel::SingleReleaseStudy, true, 1, 2}, singleStatistics, records);
}

// The cumulative survival of R2 is 8/9 * 9/8 = 1, yet its variance is not 0: the covariance is 0
// and the two other terms give 1/72 + 1/72 = 1/36. Bin L2 expects the same figures as R2 itself,
// so the bin and release readers must agree.
TEST_F(CjsValuesTest, PairedReleaseDesign)
{
    const Record records[] = {
        {"R1 Upper",
         0,
         -1,
         {9.0 / 10, 17.0 / 18},
         {9.0 / 1000, 203.0 / 11664},
         {0.0, -1.0 / 108},
         {1.0, 14.0 / 17},
         {0.0, 2163.0 / 83521},
         2.0 / 3,
         1.0 / 27,
         {9.0 / 10, 17.0 / 20},
         {9.0 / 1000, 177.0 / 8000}},
        {"R2 Lower",
         1,
         -1,
         {8.0 / 9, 9.0 / 8},
         {8.0 / 729, 9.0 / 512},
         {0.0, -1.0 / 48},
         {3.0 / 4, 2.0 / 3},
         {3.0 / 128, 1.0 / 27},
         2.0 / 3,
         1.0 / 27,
         {8.0 / 9, 1.0},
         {8.0 / 729, 1.0 / 36}},
        {"R2 Lower L2",
         1,
         0,
         {8.0 / 9, 9.0 / 8},
         {8.0 / 729, 9.0 / 512},
         {0.0, -1.0 / 48},
         {3.0 / 4, 2.0 / 3},
         {3.0 / 128, 1.0 / 27},
         2.0 / 3,
         1.0 / 27,
         {8.0 / 9, 1.0},
         {8.0 / 729, 1.0 / 36}},
    };
    // The paired statistics take no virtual-release flag; the lambda accepts and drops it to fit
    // the call in expectEstimates.
    expectEstimates<sorel::PairedReleaseCjsEstimates>(
        {"paired", sorel::PairedReleaseStudy, false, 2, 3},
        [](int dataset, bool) { return sorel::PairedReleaseStatistics(dataset); }, records);
}

// V1 = RelA (bins a, b) and RelB, formed at the Dam; R2 = RelC and R3 = RelD from Bend on.
TEST_F(CjsValuesTest, TripleReleaseDesign)
{
    // The vectors of releases 2 and 3 have one entry against two for releases 0 and 1, although
    // the design has three reaches: expectRecord goes by the length in each record.
    const Record records[] = {
        {"V1 RelA",
         0,
         -1,
         {27.0 / 26, 49.0 / 54},
         {135.0 / 70304, 157.0 / 13122},
         {-49.0 / 11232, -1.0 / 486},
         {2.0 / 3, 40.0 / 49},
         {1.0 / 54, 79560.0 / 5764801},
         8.0 / 9,
         8.0 / 729,
         {27.0 / 26, 49.0 / 52},
         {135.0 / 70304, 1761.0 / 281216}},
        {"V1 RelA a",
         0,
         0,
         {8.0 / 7, 3.0 / 4},
         {32.0 / 1029, 3.0 / 64},
         {-1.0 / 28, 0.0},
         {1.0 / 2, 5.0 / 6},
         {1.0 / 24, 5.0 / 216},
         1.0,
         0.0,
         {8.0 / 7, 6.0 / 7},
         {32.0 / 1029, 6.0 / 343}},
        {"V1 RelA b",
         0,
         1,
         {1.0, 25.0 / 24},
         {0.0, 25.0 / 6912},
         {0.0, -1.0 / 120},
         {5.0 / 6, 4.0 / 5},
         {5.0 / 216, 4.0 / 125},
         4.0 / 5,
         4.0 / 125,
         {1.0, 25.0 / 24},
         {0.0, 25.0 / 6912}},
        {"V1 RelB",
         1,
         -1,
         {1.0, 6.0 / 5},
         {0.0, 9.0 / 125},
         {0.0, -1.0 / 20},
         {4.0 / 5, 2.0 / 3},
         {4.0 / 125, 2.0 / 27},
         1.0 / 2,
         1.0 / 16,
         {1.0, 6.0 / 5},
         {0.0, 9.0 / 125}},
        {"R2 RelC",
         2,
         -1,
         {1.0},
         {1.0 / 24},
         {-1.0 / 48},
         {3.0 / 4},
         {3.0 / 64},
         1.0 / 2,
         1.0 / 24,
         {1.0},
         {1.0 / 24}},
        {"R3 RelD",
         3,
         -1,
         {20.0 / 21},
         {340.0 / 9261},
         {-1.0 / 42},
         {3.0 / 5},
         {6.0 / 125},
         3.0 / 4,
         3.0 / 64,
         {20.0 / 21},
         {340.0 / 9261}},
        {"R3 RelD e",
         3,
         0,
         {20.0 / 21},
         {340.0 / 9261},
         {-1.0 / 42},
         {3.0 / 5},
         {6.0 / 125},
         3.0 / 4,
         3.0 / 64,
         {20.0 / 21},
         {340.0 / 9261}},
    };
    // The four releases are numbered through the groups, V1 first, while bin numbers restart at 0
    // in each release: a is bin 0 of release 0 and e is bin 0 of release 3.
    expectEstimates<sorel::TripleReleaseCjsEstimates>(
        {"triple", sorel::TripleReleaseStudy, false, 4, 3},
        [](int dataset, bool) { return sorel::TripleReleaseStatistics(dataset); }, records);
}

} // namespace
