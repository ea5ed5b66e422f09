#include "estimation/taglife/SurvivalFunction.h"

namespace sorel {

SurvivalFunction::SurvivalFunction(int truncationCount) : truncationCount_(truncationCount)
{
}

SurvivalFunction::~SurvivalFunction() = default;

} // namespace sorel
