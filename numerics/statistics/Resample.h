#pragma once

#include <QVector>

namespace zor {

// Appends n values drawn with replacement from source (through Random::instance) to
// destination, keeping what destination already holds. n = 0 draws as many values as source
// holds; an empty source appends nothing.
void resample(const QVector<double>& source, QVector<double>& destination, int n);

} // namespace zor
