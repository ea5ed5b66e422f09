/*
 * Works out which update stages a list of reports needs and how a group is named.
 */
#include "app/window/MultiRunPlan.h"

#include "estimation/jobs/DataMgr.h"
#include "reports/registry/OutputKinds.h"

namespace sorel {

int requiredUpdateFlags(const QList<int>& reportKinds)
{
    constexpr int correction = DataMgr::EstimationDependencies | DataMgr::StoredCorrections;
    // Contains the correction set, so the order of the kinds does not matter: a closed-form and a
    // modeled report together give the same flags as the modeled one alone.
    constexpr int modeled = correction | DataMgr::ModeledEstimation | DataMgr::VarianceBootstrap;
    int flags = DataMgr::DatasetDependencies;
    for (int kind : reportKinds) {
        switch (kind) {
        case ClosedFormReportKind:
        case ClosedFormCumReportKind:
        case TagLifeReportKind:
            flags |= correction;
            break;
        case ModeledCovarReportKind:
        case ModeledCumReportKind:
        case ModeledReportKind:
            flags |= modeled;
            break;
        // Other kinds add nothing to the dataset dependencies, which are set even for an empty
        // list.
        default:
            break;
        }
    }
    return flags;
}

QString multiRunGroupName(int groupId, const QMap<int, QString>& names)
{
    // The pooled group is named without consulting the map; another id missing from it gives an
    // empty name.
    if (groupId == PooledGroupId)
        return QStringLiteral("Pooled");
    return names.value(groupId);
}

} // namespace sorel
