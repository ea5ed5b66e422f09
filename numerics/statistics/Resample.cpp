#include "numerics/statistics/Resample.h"

#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"

#include <algorithm>
#include <cstdint>

namespace zor {

namespace {

template <typename Generator>
void draw(const QVector<double>& source, QVector<double>& destination, int n, Generator& random)
{
    if (source.isEmpty())
        return;
    const int draws = n == 0 ? source.size() : n;
    const auto size = static_cast<std::uint32_t>(source.size());
    destination.reserve(destination.size() + std::max(draws, 0));
    for (int i = 0; i < draws; ++i) {
        const auto low = static_cast<std::uint32_t>(random.next() & 0xffffffffULL);
        destination.append(source[static_cast<int>(low % size)]);
    }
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

} // namespace zor
