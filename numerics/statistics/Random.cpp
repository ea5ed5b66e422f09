/*
 * Wraps one shared RandomGenerator; each access after construction holds the mutex, so a draw or a
 * state change is never seen half done.
 */
#include "numerics/statistics/Random.h"

#include <QDateTime>

namespace zor {

Random::Random() : generator(static_cast<std::uint64_t>(QDateTime::currentSecsSinceEpoch()))
{
}

Random& Random::instance()
{
    // C++ initialises a local static once, even when several threads arrive together.
    static Random random;
    return random;
}

std::uint64_t Random::next()
{
    std::lock_guard<std::mutex> lock(mutex);
    return generator.next();
}

void Random::seed(std::uint64_t value)
{
    std::lock_guard<std::mutex> lock(mutex);
    generator = RandomGenerator(value);
}

RandomGenerator Random::state()
{
    std::lock_guard<std::mutex> lock(mutex);
    return generator;
}

void Random::setState(const RandomGenerator& state)
{
    std::lock_guard<std::mutex> lock(mutex);
    generator = state;
}

} // namespace zor
