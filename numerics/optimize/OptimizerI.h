#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace zor {

class Func;

// A minimiser configured from one line of text: the type id, then ";key=value" per parameter
// (for example "0;maxIterations=200;stepSize=1e-06;precision=1e-06"). The text is what the
// `optimizer` setting stores. Types: 0 Fletch (the default), 1 quasi-Newton, 2 direction set,
// 3 simplex. An optimizer has no parent; its creator deletes it.
class OptimizerI : public QObject {
    Q_OBJECT

public:
    ~OptimizerI() override = default;

    // Minimises func from the start point in parameters and leaves the result there. cancel is
    // polled while the run goes on (a cancelled run returns normally with its current point);
    // *iterations receives the optimizer's count of work done. Emits beginOptimization before
    // the run and endOptimization when it returns; a run that throws NR3::NRError emits no
    // endOptimization.
    virtual void minimize(Func& func, std::vector<double>& parameters,
                          const std::atomic<bool>* cancel, int* iterations) = 0;
    virtual QString name() const = 0;
    virtual int type() const = 0;
    virtual void restoreDefaults() = 0;
    // Applies the key=value fields after the type id; unknown keys and fields without "=" are
    // ignored, parameters not named keep their current values.
    virtual void fromString(const QString& text);
    virtual QString toString() const;
    // "Name, key=value, key=value" for reports.
    virtual QString description() const;
    virtual QStringList parameterNames() const = 0;
    // The int parameter in decimal, doubles with six significant digits.
    virtual QStringList parameterValues() const = 0;
    // For each index, a name equal to one of the keys sets that parameter from the value at the
    // same index (text that does not convert gives 0); other names are ignored.
    virtual void setParameters(const QStringList& names, const QStringList& values) = 0;

signals:
    void beginOptimization(const QString& name, double value);
    void endOptimization(const QString& name, double value, int iterations);

protected:
    static QString valueText(int value);
    static QString valueText(double value);

    // A run over no parameters has nothing to move: it reports the objective's value with a
    // count of 0. Returns whether the run was such a run.
    bool finishedWithoutParameters(Func& func, std::vector<double>& parameters, int* iterations);
    // The value at a run's result, checked: a result at which the objective is not finite (NaN,
    // infinite or the largest double, which objectives return for unusable points) is no fit and
    // throws NR3::NRError, unless the run was cancelled.
    static double resultValue(Func& func, const std::vector<double>& result,
                              const std::atomic<bool>* cancel);
};

} // namespace zor
