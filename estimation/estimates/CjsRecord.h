#pragma once

namespace zor {
struct CjsCalculator;
}

namespace sorel {

// Group 0 of a closed-form CJS record, read safely: -1.0 ("not available") for a null record or
// a cell outside its tables. Reach K (the record's occasion count) stands for lambda in the
// covariances.
namespace cjsRecord {

double survival(const zor::CjsCalculator* record, int reach);
double survivalCovariance(const zor::CjsCalculator* record, int reach1, int reach2);
double detection(const zor::CjsCalculator* record, int reach);
double detectionCovariance(const zor::CjsCalculator* record, int reach1, int reach2);
double lambda(const zor::CjsCalculator* record);
double lambdaVariance(const zor::CjsCalculator* record);
double cumulativeSurvival(const zor::CjsCalculator* record, int reach);
double cumulativeSurvivalVariance(const zor::CjsCalculator* record, int reach);

} // namespace cjsRecord

} // namespace sorel
