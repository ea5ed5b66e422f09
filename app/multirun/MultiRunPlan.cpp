/*
 * Works out, without touching the database or the window, what a multi-run has to compute and how
 * its files are named. The update flags follow from the chosen reports, and the file names from
 * the group names and their order in the queue.
 */
#include "app/multirun/MultiRunPlan.h"

#include "estimation/jobs/DataMgr.h"
#include "reports/export/OutputFileName.h"
#include "reports/registry/OutputKinds.h"

#include <QSet>

namespace sorel {

// Flags are only ever added, so order and repeats do not matter. An empty list gives
// DatasetDependencies alone, and one modeled report brings in CorrectionStages as well.
int requiredUpdateFlags(const QList<int>& reportKinds)
{
    constexpr DataMgr::UpdateFlags modeled =
        DataMgr::CorrectionStages | DataMgr::ModeledEstimation | DataMgr::VarianceBootstrap;
    DataMgr::UpdateFlags flags = DataMgr::DatasetDependencies;
    for (int kind : reportKinds) {
        switch (kind) {
        case ClosedFormReportKind:
        case ClosedFormCumReportKind:
        case TagLifeReportKind:
            flags |= DataMgr::CorrectionStages;
            break;
        case ModeledCovarReportKind:
        case ModeledCumReportKind:
        case ModeledReportKind:
            flags |= modeled;
            break;
        default:
            break;
        }
    }
    return flags;
}

QString multiRunGroupName(int groupId, const QMap<int, QString>& names)
{
    if (groupId == PooledGroupId)
        return QStringLiteral("Pooled");
    return names.value(groupId);
}

QMap<int, QString> multiRunFileNames(const QList<int>& queue, const QMap<int, QString>& names)
{
    QMap<int, QString> fileNames;
    QSet<QString> taken;
    // The pooled run keeps its name wherever it stands in the queue.
    if (queue.contains(PooledGroupId)) {
        fileNames[PooledGroupId] = multiRunGroupName(PooledGroupId, names);
        taken << fileNames[PooledGroupId];
    }
    for (int group : queue) {
        if (group == PooledGroupId)
            continue;
        const QString safe = safeFileNamePart(multiRunGroupName(group, names));
        QString name = safe;
        // Numbered names are also marked as taken. Safe names "a_b", "a_b", "a_b_2" in that order
        // become "a_b", "a_b_2" and "a_b_2_2", since the second group already holds the third
        // one's name.
        for (int n = 2; taken.contains(name); ++n)
            name = safe + QLatin1Char('_') + QString::number(n);
        taken << name;
        fileNames[group] = name;
    }
    return fileNames;
}

} // namespace sorel
