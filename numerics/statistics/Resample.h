#pragma once

#include <QVector>

namespace zor {

class RandomGenerator;

// Appends n values drawn with replacement from source (through Random::instance) to
// destination, keeping what destination already holds. n = 0 draws as many values as source
// holds; an empty source appends nothing.
void resample(const QVector<double>& source, QVector<double>& destination, int n);
// The same draws from the given generator: with a copy of Random::instance's state, exactly
// the values the call above would draw, without its lock per draw.
void resample(const QVector<double>& source, QVector<double>& destination, int n,
              RandomGenerator& generator);

} // namespace zor
