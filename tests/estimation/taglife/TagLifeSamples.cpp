/*
 * Reads failure-time samples, one number per line, and searches for a function's lowest value near
 * a given point by grid and then at random.
 */
#include "TagLifeSamples.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <random>

QVector<double> readSample(const QString& fileName)
{
    QFile file(QStringLiteral(SOREL_TEST_DATA_DIR "/estimation/taglife/") + fileName);
    QVector<double> times;
    // A file that can't be opened gives an empty sample, just as an empty file does.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return times;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            times.append(line.toDouble());
    }
    return times;
}

double lowestValueAround(zor::Func& func, const std::vector<double>& centre,
                         double relativeHalfWidth, int pointsPerAxis, int randomPoints)
{
    const std::size_t n = centre.size();
    // Starting from the centre means the result is never above the value there.
    double lowest = func.value(centre);
    std::vector<double> point(n);
    std::vector<int> index(n, 0);
    // Every combination of grid points, like an odometer.
    for (;;) {
        for (std::size_t i = 0; i < n; ++i) {
            // Five points give -1, -0.5, 0, 0.5 and 1; a single point stays at the centre and
            // avoids dividing by zero.
            const double fraction =
                pointsPerAxis > 1 ? 2.0 * index[i] / (pointsPerAxis - 1) - 1.0 : 0.0;
            point[i] = centre[i] * (1.0 + relativeHalfWidth * fraction);
        }
        lowest = std::min(lowest, func.value(point));
        std::size_t digit = 0;
        // A digit reaching pointsPerAxis returns to 0 and carries to the next; a carry past the
        // last digit ends the grid.
        while (digit < n && ++index[digit] == pointsPerAxis)
            index[digit++] = 0;
        if (digit == n)
            break;
    }
    // The fixed seed repeats the same offsets on each call.
    std::mt19937_64 generator(12345);
    std::uniform_real_distribution<double> offset(-relativeHalfWidth, relativeHalfWidth);
    for (int k = 0; k < randomPoints; ++k) {
        for (std::size_t i = 0; i < n; ++i)
            point[i] = centre[i] * (1.0 + offset(generator));
        lowest = std::min(lowest, func.value(point));
    }
    return lowest;
}
