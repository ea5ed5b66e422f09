/*
 * Gives curves without a batch evaluation of their own a fallback that calls value once per time,
 * in order.
 */
#include "estimation/taglife/SurvivalFunction.h"

namespace sorel {

SurvivalFunction::SurvivalFunction(int truncationCount) : truncationCount_(truncationCount)
{
}

SurvivalFunction::~SurvivalFunction() = default;

void SurvivalFunction::values(const double* t, double* s, int count) const
{
    for (int i = 0; i < count; ++i)
        s[i] = value(t[i]);
}

} // namespace sorel
