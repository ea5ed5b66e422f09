#pragma once

#include <QVector>

#include <cstdint>
#include <vector>

namespace zor {

class RandomGenerator;

// Appends n values drawn with replacement from source (through Random::instance) to
// destination, keeping what destination already holds. n = 0 draws as many values as source
// holds; an empty source appends nothing.
void resample(const QVector<double>& source, QVector<double>& destination, int n);
// The same draws from the given generator, for a bootstrap attempt that draws from a generator
// of its own; Random::instance is not used.
void resample(const QVector<double>& source, QVector<double>& destination, int n,
              RandomGenerator& generator);
// The positions of those draws: replaces destination by the positions in a source of size
// values of the n values the call above would draw (as many as size for n = 0; none for size
// 0), taking the same values from the generator.
void resampleIndexes(int size, std::vector<std::uint32_t>& destination, int n,
                     RandomGenerator& generator);

} // namespace zor
