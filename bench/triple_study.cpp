#include "triple_study.h"

#include <QFile>
#include <QTextStream>

#include <cmath>

namespace bench {

namespace {

double vitalitySurvival(double t)
{
    const double r = 0.0263, s = 0.0441, k = 0.0086, u = 0.0381;
    const auto phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    const double d = std::sqrt(s * s * t + u * u);
    const double a = phi(-(1.0 - r * t) / d);
    const double b = phi(-(1.0 + r * t + 2.0 * u * u * r / (s * s)) / d);
    const double h = 2.0 * u * u * r * r / (s * s * s * s) + 2.0 * r / (s * s);
    return std::exp(-k * t) * (1.0 - (std::exp(h) * b + a));
}

} // namespace

double tagLife(double p)
{
    double low = 0.0, high = 1000.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (low + high);
        (vitalitySurvival(mid) > 1.0 - p ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

SimulatedStudy tripleStudy()
{
    SimulatedStudy s;
    s.sites = {QStringLiteral("Dam"),   QStringLiteral("Spill"),  QStringLiteral("Bend"),
               QStringLiteral("Ferry"), QStringLiteral("Bridge"), QStringLiteral("Estuary")};
    s.survival = {0.97, 0.95, 0.9, 0.92, 0.9, 0.93};
    s.detection = {0.95, 0.85, 0.8, 0.75, 0.8, 0.85};
    s.travelDays = {1.5, 2.0, 2.5, 3.0, 3.0, 3.5};
    s.tagLife = tagLife;
    s.releases = {{QStringLiteral("Upper"), {{QStringLiteral("U"), fishPerRelease}}, 0},
                  {QStringLiteral("Middle"), {{QStringLiteral("M"), fishPerRelease}}, 2},
                  {QStringLiteral("Lower"), {{QStringLiteral("L"), fishPerRelease}}, 2}};
    s.seed = 20240917;
    return s;
}

QVector<double> failureTimes()
{
    QVector<double> times;
    for (int k = 1; k <= failureTimeCount; ++k)
        times.append(QString::number(tagLife((k - 0.5) / failureTimeCount), 'f', 3).toDouble());
    return times;
}

bool writeFailureTimes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (double time : failureTimes())
        out << QString::number(time, 'f', 3) << '\n';
    return true;
}

} // namespace bench
