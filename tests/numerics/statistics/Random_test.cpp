/*
 * Pins the random sequence and the way resampling uses it, so that a seed keeps giving the same
 * results. RandomGenerator holds a sequence of its own, while Random is one process-wide instance
 * that gives the same values for the same seed and can be drawn from by several threads. The
 * resample functions turn those values into positions in the source, from either the shared
 * instance or a generator passed in. Tests that use the shared instance seed it first, because it
 * keeps its state from one test to the next.
 */
#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"
#include "numerics/statistics/Resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

using zor::Random;
using zor::RandomGenerator;

// Expected values: an independent Python computation of the step and seeding rules with
// arbitrary-precision integers masked to 64 bits after every operation.
TEST(RandomGeneratorTest, SequenceOfFixedSeeds)
{
    struct Case {
        std::uint64_t seed;
        std::uint64_t first[5];
    };
    const Case cases[] = {
        {0ULL,
         {0x142e13bb5626a786ULL, 0x0eb83fd2ee499042ULL, 0x8130298e92e0697cULL,
          0xdfddee0c6c7e2f12ULL, 0x6a695715e9f4992eULL}},
        {1ULL,
         {0xf8c4851d3f775ce0ULL, 0x6943b36e4549d30eULL, 0xa2c582b74127818fULL,
          0x7b524d709cdfe0c9ULL, 0xb594cc3bf0a05feaULL}},
        {12345ULL,
         {0xe0d16d2e16b0274fULL, 0xf07d739c5b6721e9ULL, 0xd7c214e2518705e9ULL,
          0x2305593e497c3cdfULL, 0xd5b2354aed78e3f8ULL}},
        {0xffffffffffffffffULL,
         {0x77060f9fe87b0911ULL, 0x27be61539f156bf7ULL, 0xea4b9c03d530dedeULL,
          0x7e158ba3a1405a33ULL, 0x41df4acea39b58e6ULL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        // Each seed gets a fresh generator, so its five values are the first ones after seeding.
        RandomGenerator generator(c.seed);
        for (std::uint64_t expected : c.first)
            EXPECT_EQ(generator.next(), expected);
    }
}

TEST(RandomGeneratorTest, EqualSeedsGiveEqualSequences)
{
    // The third seed is the next integer; its sequence has to differ in at least one of the 1000
    // draws.
    RandomGenerator a(987654321ULL), b(987654321ULL), other(987654322ULL);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t value = a.next();
        EXPECT_EQ(value, b.next());
        differs = differs || value != other.next();
    }
    EXPECT_TRUE(differs);
}

TEST(RandomGeneratorTest, EqualStatesAreTheSamePlaceOfTheSameSequence)
{
    RandomGenerator a(42ULL), b(42ULL);
    EXPECT_TRUE(a == b);
    // Equality compares the place in the sequence as well as the seed: one draw makes the two
    // differ and the matching draw makes them equal again.
    a.next();
    EXPECT_TRUE(a != b);
    b.next();
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(RandomGenerator(42ULL) != RandomGenerator(43ULL));
}

TEST(RandomTest, IsOneInstanceThatSeedRestarts)
{
    Random& random = Random::instance();
    EXPECT_EQ(&random, &Random::instance());
    random.seed(12345ULL);
    // These are the first two values listed for seed 12345 in the generator test, so the shared
    // instance follows the same rules.
    EXPECT_EQ(random.next(), 0xe0d16d2e16b0274fULL);
    EXPECT_EQ(random.next(), 0xf07d739c5b6721e9ULL);
    random.seed(12345ULL);
    EXPECT_EQ(random.next(), 0xe0d16d2e16b0274fULL);
}

TEST(RandomTest, ConcurrentDrawsLoseAndRepeatNothing)
{
    const int perThread = 20000;
    // A single-threaded run of the same seed supplies the 40000 values that the two threads
    // together must draw.
    RandomGenerator reference(777ULL);
    std::vector<std::uint64_t> expected(2 * perThread);
    for (std::uint64_t& value : expected)
        value = reference.next();

    // Seeding comes before the threads start; a later seed would restart the sequence under their
    // draws.
    Random::instance().seed(777ULL);
    std::vector<std::uint64_t> first(perThread), second(perThread);
    auto draw = [](std::vector<std::uint64_t>& out) {
        for (std::uint64_t& value : out)
            value = Random::instance().next();
    };
    std::thread a(draw, std::ref(first));
    std::thread b(draw, std::ref(second));
    a.join();
    b.join();

    std::vector<std::uint64_t> drawn(first);
    drawn.insert(drawn.end(), second.begin(), second.end());
    // Which thread gets which value depends on scheduling, so only the sorted collections can be
    // compared. A value handed out twice or skipped would still make them differ.
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
}

TEST(ResampleTest, DrawsWithReplacementFromTheLow32Bits)
{
    // Indices: low 32 bits of the values of seed 20240601, modulo 5 (same independent
    // computation as above): 4 4 4 1 0, then 3 0 2.
    const QVector<double> source = {1.5, 2.5, 3.5, 4.5, 5.5};
    // The leading 9.0 shows that resample appends and leaves earlier elements alone.
    QVector<double> destination = {9.0};
    Random::instance().seed(20240601ULL);
    // A count of 0 draws as many values as the source has. The indices 4 4 4 1 0 pick 5.5 5.5 5.5
    // 2.5 1.5.
    zor::resample(source, destination, 0);
    EXPECT_EQ(destination, QVector<double>({9.0, 5.5, 5.5, 5.5, 2.5, 1.5}));
    // The second call goes on in the sequence where the first stopped: 3 0 2 pick 4.5 1.5 3.5.
    zor::resample(source, destination, 3);
    EXPECT_EQ(destination, QVector<double>({9.0, 5.5, 5.5, 5.5, 2.5, 1.5, 4.5, 1.5, 3.5}));
}

// The same indices as above from a generator of the caller's own; the process-wide generator
// is left where it stands.
TEST(ResampleTest, AGeneratorOfItsOwnDrawsTheSameWay)
{
    const QVector<double> source = {1.5, 2.5, 3.5, 4.5, 5.5};
    QVector<double> destination = {9.0};
    Random::instance().seed(5ULL);
    RandomGenerator generator(20240601ULL);
    zor::resample(source, destination, 0, generator);
    zor::resample(source, destination, 3, generator);
    EXPECT_EQ(destination, QVector<double>({9.0, 5.5, 5.5, 5.5, 2.5, 1.5, 4.5, 1.5, 3.5}));
    // The shared instance was seeded with 5 before the draws, so a state equal to that of a fresh
    // generator with this seed means nothing was taken from it.
    EXPECT_TRUE(Random::instance().state() == RandomGenerator(5ULL));
}

TEST(ResampleTest, ZeroDrawsTheSourceSizeAndEmptySourceAppendsNothing)
{
    Random::instance().seed(1ULL);
    QVector<double> destination;
    zor::resample({1.0, 2.0, 3.0, 4.0, 5.0}, destination, 0);
    EXPECT_EQ(destination.size(), 5);
    for (double value : destination)
        EXPECT_TRUE(value >= 1.0 && value <= 5.0);

    zor::resample({}, destination, 0);
    zor::resample({}, destination, 4);
    // A negative count appends nothing, unlike 0, and an empty source gives nothing even when 4
    // values are asked for.
    zor::resample({1.0}, destination, -2);
    EXPECT_EQ(destination.size(), 5);
}

// The positions are those of the values the value draw takes, and the generator moves on as
// far: the draws after either call are the same.
TEST(ResampleTest, IndexesArePositionsOfTheSameDraws)
{
    const QVector<double> source = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5};
    // 0 stands for the source size 7, and 12 is more than the source has, so some positions must
    // repeat.
    for (int n : {0, 3, 12}) {
        SCOPED_TRACE(n);
        zor::RandomGenerator byValue(77);
        zor::RandomGenerator byIndex(77);
        QVector<double> values;
        zor::resample(source, values, n, byValue);
        // The 99 has to disappear: resampleIndexes replaces the contents of its vector, whereas
        // resample appends. Otherwise the sizes compared below would differ by one.
        std::vector<std::uint32_t> at = {99};
        zor::resampleIndexes(source.size(), at, n, byIndex);
        ASSERT_EQ(static_cast<std::size_t>(values.size()), at.size());
        for (std::size_t i = 0; i < at.size(); ++i)
            EXPECT_EQ(values[static_cast<int>(i)], source[static_cast<int>(at[i])]);
        EXPECT_EQ(byValue.next(), byIndex.next());
    }
    zor::RandomGenerator generator(5);
    std::vector<std::uint32_t> at = {1, 2};
    // With a source size of 0 there is no position to draw, so the old contents are cleared and
    // the count of 4 has no effect.
    zor::resampleIndexes(0, at, 4, generator);
    EXPECT_TRUE(at.empty());
}
