#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <vector>

namespace zor {

class Func;
class OptimizerI;

// Minimises an objective with an optimizer and re-runs the optimizer from its own result until
// two successive runs change the objective by no more than the ending criterion. Reports each
// run's beginning and end as status lines.
class Estimator : public QObject {
    Q_OBJECT

public:
    // The re-estimation runs after the first that may be made before the estimates count as
    // not stable.
    static constexpr int maxReestimations = 100;

    // The optimizer is not owned and must outlive the estimator.
    Estimator(OptimizerI& optimizer, double endingCriterion);

    // Starts from and ends in parameters. Returns after the run in which the cancel flag was
    // seen. NR3::NRError from the optimizer passes through; estimates still changing after
    // maxReestimations re-estimations throw NR3::NRError {"Estimates not stable after 100
    // re-estimations", 1}.
    void estimate(Func& func, std::vector<double>& parameters, const std::atomic<bool>* cancel);

signals:
    void statusMessage(const QString& message);

private slots:
    void onBeginOptimization(const QString& name, double value);
    void onEndOptimization(const QString& name, double value, int iterations);

private:
    OptimizerI& optimizer_;
    double endingCriterion_;
};

} // namespace zor
