#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace sorel {

// The pooled run over all tags in the multi-run group queue.
constexpr int PooledGroupId = -1;

// The data manager's update flags a run needs so that the given report kinds can be written:
// always the statistics and CJS estimates (DatasetDependencies); the tag-life correction with
// the stored tables emptied and the corrected estimates (CorrectionStages) for
// ClosedFormReportKind, ClosedFormCumReportKind and TagLifeReportKind; in addition the modeled
// estimation and the variance bootstrap (ModeledEstimation, VarianceBootstrap) for
// ModeledCovarReportKind, ModeledCumReportKind and ModeledReportKind. Other kinds add nothing.
int requiredUpdateFlags(const QList<int>& reportKinds);

// The name of a multi-run group as the user sees it: "Pooled" for PooledGroupId, else the
// group's name among names (group id to name), empty when it is not there.
QString multiRunGroupName(int groupId, const QMap<int, QString>& names);

// The name each group of the queue gives its files: its name made safe for a file name. Names
// that differ only in what that changes ("a/b", "a\\b", "a_b") would write the same files, so
// the first group in queue order whose safe name another group already has, or the pooled
// run's "Pooled" when the queue holds the pooled run, gets "_2" after it, the next "_3", and so
// on: no two groups of the queue write the same file.
QMap<int, QString> multiRunFileNames(const QList<int>& queue, const QMap<int, QString>& names);

} // namespace sorel
