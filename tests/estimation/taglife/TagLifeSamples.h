#pragma once

#include "numerics/optimize/Func.h"

#include <QString>
#include <QVector>

#include <vector>

// The failure-time samples under tests/data/estimation/taglife, drawn by reference.py there.
QVector<double> readSample(const QString& fileName);

// The lowest value of func in a box of +-relativeHalfWidth (relative) around centre: a grid of
// pointsPerAxis points per parameter followed by a random search of randomPoints points.
// An independent check that a fit reached the minimum.
double lowestValueAround(zor::Func& func, const std::vector<double>& centre,
                         double relativeHalfWidth, int pointsPerAxis, int randomPoints);
