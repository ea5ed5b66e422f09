/*
 * Draws values or positions with replacement from a sample. Both forms of resample run the same
 * template with different generators. Every position comes from drawPosition, which takes one
 * next() per draw, so from equal generator states resampleIndexes gives the positions of the
 * values that resample appends.
 */
#include "numerics/statistics/Resample.h"

#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"

#include <algorithm>
#include <cstdint>

namespace zor {

namespace {

// The position of one draw from size values.
template <typename Generator> std::uint32_t drawPosition(std::uint32_t size, Generator& random)
{
    const auto low = static_cast<std::uint32_t>(random.next() & 0xffffffffULL);
    // The remainder lies in 0 to size - 1: a low word of 10 with size 4 gives position 2. size
    // must not be 0, which is why the callers return first on an empty source.
    return low % size;
}

template <typename Generator>
void draw(const QVector<double>& source, QVector<double>& destination, int n, Generator& random)
{
    if (source.isEmpty())
        return;
    const int draws = n == 0 ? source.size() : n;
    const auto size = static_cast<std::uint32_t>(source.size());
    // A negative n draws nothing; max keeps it from lowering the reserved size.
    destination.reserve(destination.size() + std::max(draws, 0));
    for (int i = 0; i < draws; ++i)
        destination.append(source[static_cast<int>(drawPosition(size, random))]);
}

} // namespace

void resample(const QVector<double>& source, QVector<double>& destination, int n)
{
    draw(source, destination, n, Random::instance());
}

void resample(const QVector<double>& source, QVector<double>& destination, int n,
              RandomGenerator& generator)
{
    draw(source, destination, n, generator);
}

void resampleIndexes(int size, std::vector<std::uint32_t>& destination, int n,
                     RandomGenerator& generator)
{
    destination.clear();
    if (size <= 0)
        return;
    const int draws = n == 0 ? size : n;
    destination.reserve(static_cast<std::size_t>(std::max(draws, 0)));
    for (int i = 0; i < draws; ++i)
        destination.push_back(drawPosition(static_cast<std::uint32_t>(size), generator));
}

} // namespace zor
