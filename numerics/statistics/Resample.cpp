#include "numerics/statistics/Resample.h"

#include "numerics/statistics/Random.h"

#include <algorithm>
#include <cstdint>

namespace zor {

void resample(const QVector<double>& source, QVector<double>& destination, int n)
{
    if (source.isEmpty())
        return;
    const int draws = n == 0 ? source.size() : n;
    const auto size = static_cast<std::uint32_t>(source.size());
    Random& random = Random::instance();
    destination.reserve(destination.size() + std::max(draws, 0));
    for (int i = 0; i < draws; ++i) {
        const auto low = static_cast<std::uint32_t>(random.next() & 0xffffffffULL);
        destination.append(source[static_cast<int>(low % size)]);
    }
}

} // namespace zor
