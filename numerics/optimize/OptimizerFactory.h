#pragma once

#include "numerics/optimize/OptimizerI.h"

#include <QString>

#include <memory>

namespace zor {

// A new optimizer of the type with its default values: 1 quasi-Newton, 2 direction set,
// 3 simplex, anything else (0 included) Fletch.
std::unique_ptr<OptimizerI> createOptimizer(int type);

// A new optimizer from its text form: the first ";" field selects the type (text that is no
// integer gives Fletch); the other fields, when there are any, are read by its fromString.
std::unique_ptr<OptimizerI> createOptimizerFromString(const QString& text);

} // namespace zor
