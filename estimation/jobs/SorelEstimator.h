#pragma once

#include "framework/jobs/ThreadRunnable.h"
#include "numerics/statistics/Matrix.h"

#include <QString>

#include <vector>

namespace sorel {

class SorelLikelihood;

// The modeled fit as a job: minimises the design's likelihood with the optimizer of the
// `optimizer` setting, re-fitting until the value changes by no more than
// `estimation_ending_criterion`, then computes the parameter covariance from the numerical
// Hessian. Its status, busy state and errors go out through the runner, and it polls the runner's
// cancel flag. The data manager creates it once and calls run() itself, on its own thread.
//
// Errors are reported, quoted, as "Parameter estimation error:  " (the job then cancels itself
// and its runner, and no covariance is computed) or "Covariance matrix estimation error:  " (the
// estimates stay valid).
class SorelEstimator : public zor::ThreadRunnable {
    Q_OBJECT

public:
    explicit SorelEstimator(zor::ThreadRunner* runner);

    // What the next run fits, none of it owned: the likelihood, the parameter vector to start
    // from and to receive the estimates (parameterCount() values), and the n x n matrix that
    // receives the covariance.
    void setFit(SorelLikelihood* likelihood, std::vector<double>* parameters,
                zor::Matrix<double>* covariance);

    // Without a fit set, does nothing.
    void run() override;

    // The last run wrote the covariance: false after a failed or cancelled fit or covariance.
    bool covarianceComputed() const { return covarianceComputed_; }

public slots:
    // Passes an estimator status line on as the job's status.
    void onStatusMessage(const QString& message);

private:
    // Returns false when the fit failed or was cancelled.
    bool fit();
    void computeCovariance();

    SorelLikelihood* likelihood_ = nullptr;
    std::vector<double>* parameters_ = nullptr;
    zor::Matrix<double>* covariance_ = nullptr;
    bool covarianceComputed_ = false;
};

} // namespace sorel
