/*
 * Holds what the optimizers share: the text form of their settings, built on the virtual name and
 * value lists, and the handling of empty runs and of results. toString and fromString mirror each
 * other, so a change to the separators must be made in both.
 */
#include "numerics/optimize/OptimizerI.h"

#include "numerics/linalg/NRError.h"
#include "numerics/optimize/CancelFlag.h"
#include "numerics/optimize/Func.h"
#include "numerics/optimize/OptimizeErrorText.h"

#include <cmath>
#include <limits>

namespace zor {

void OptimizerI::fromString(const QString& text)
{
    QStringList fields = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // The type field was needed to choose the class and is not a setting; splitting always yields
    // at least this one field.
    fields.removeFirst();
    QStringList names;
    QStringList values;
    for (const QString& field : fields) {
        const QStringList parts = field.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (parts.size() < 2)
            continue;
        // Only the text between the first and second "=" is the value: "a=b=c" gives b. Spaces are
        // not trimmed.
        names << parts.at(0);
        values << parts.at(1);
    }
    setParameters(names, values);
}

QString OptimizerI::toString() const
{
    QString text = QString::number(type());
    const QStringList names = parameterNames();
    const QStringList values = parameterValues();
    for (int i = 0; i < names.size(); ++i)
        text += QLatin1Char(';') + names.at(i) + QLatin1Char('=') + values.at(i);
    return text;
}

QString OptimizerI::description() const
{
    QString text = name();
    const QStringList names = parameterNames();
    const QStringList values = parameterValues();
    for (int i = 0; i < names.size(); ++i)
        text += QStringLiteral(", ") + names.at(i) + QLatin1Char('=') + values.at(i);
    return text;
}

QString OptimizerI::valueText(int value)
{
    return QString::number(value);
}

QString OptimizerI::valueText(double value)
{
    // Digits beyond the sixth are lost in the text: 1.2345678 is written as 1.23457.
    return QString::number(value, 'g', 6);
}

bool OptimizerI::finishedWithoutParameters(Func& func, std::vector<double>& parameters,
                                           int* iterations)
{
    if (!parameters.empty())
        return false;
    const double value = func.value(parameters);
    emit beginOptimization(name(), value);
    *iterations = 0;
    // Both signals have now been emitted, so a caller that gets true returns without emitting its
    // own.
    emit endOptimization(name(), value, *iterations);
    return true;
}

double OptimizerI::resultValue(Func& func, const std::vector<double>& result,
                               const std::atomic<bool>* cancel)
{
    const double value = func.value(result);
    // The negated comparison also catches NaN, for which every ordering comparison is false.
    if (!(std::fabs(value) < std::numeric_limits<double>::max()) && !isCanceled(cancel))
        throw NR3::NRError(NR3::ErrorText::objectiveNotFinite, 1);
    return value;
}

} // namespace zor
