/*
 * Fills the survival and capture constraint grids from the shared study index and the estimates.
 * Labels are built once at construction and again on setDatasetId; texts are rebuilt whenever
 * estimates are set, in the order clear, fill, announce. Both grids use the same index object but
 * need different parameter kinds, so each method sets its kind before reading any count, name or
 * position from it.
 */
#include "panels/models/ConstrainIndexTableModels.h"

#include "estimation/estimates/Estimates.h"
#include "panels/models/StudyIndex.h"
#include "studydb/settings/SettingKey.h"

namespace {

// "<release> (<group>)" for every release of the index.
QStringList releaseLabels(const StudyIndex* index)
{
    QStringList labels;
    for (int j = 0; j < index->releaseCount(); ++j)
        labels << index->releaseName(j) + QStringLiteral(" (") + index->groupName(j) +
                      QLatin1Char(')');
    return labels;
}

// The value with precision_est decimals and, when the estimates have variances, its standard
// error in brackets with precision_err decimals.
QString valueText(const sorel::Estimates* estimates, double value, double variance)
{
    return sorel::formatEstimateWithError(value, variance,
                                          ConstrainTableModel::estimateTextRule(QString()),
                                          !estimates->varianceUnavailable());
}

} // namespace

ConstrainSurvivalTableModel::ConstrainSurvivalTableModel(int datasetId)
    : ConstrainTableModel(datasetId, sorel::ConstrainSurvivalParamsKey)
{
    // A virtual call inside a constructor reaches this class's own version, so the labels are
    // built here and not in the base, where the method is pure virtual.
    setDatasetId(datasetId);
}

// The id is ignored: labels follow whatever the study index holds at the moment of the call.
void ConstrainSurvivalTableModel::setDatasetId(int)
{
    StudyIndex* index = StudyIndex::instance();
    index->setParameterKind(StudyIndex::Survival);
    QStringList rows;
    // Each reach is named by its two ends, so there are as many rows as sites: sites A, B and C
    // give "Release to A", "A to B" and "B to C".
    for (int i = 0; i < index->columnCount(); ++i)
        rows << (i == 0 ? QStringLiteral("Release to ") + index->siteName(0)
                        : index->siteName(i - 1) + QStringLiteral(" to ") + index->siteName(i));
    setLabels(rows, releaseLabels(index));
}

void ConstrainSurvivalTableModel::setEstimates(const sorel::Estimates* estimates)
{
    if (datasetId_ == -1)
        return;
    // Old texts go first, so null estimates leave every cell without text and therefore not
    // markable.
    takeEstimates(estimates);
    if (estimates) {
        StudyIndex* index = StudyIndex::instance();
        // The capture grid may have left its own kind on the shared index since the labels were
        // built.
        index->setParameterKind(StudyIndex::Survival);
        for (int i = 0; i < index->columnCount(); ++i) {
            for (int j = 0; j < index->releaseCount(); ++j) {
                // Grid positions are not used on the estimates directly; the index translates
                // column j to a release and row i to a reach, while the text is stored under the
                // grid position.
                const int release = index->releaseIndex(j);
                const int reach = index->siteIndex(i);
                setCellText(i, j,
                            valueText(estimates, estimates->survival(release, reach),
                                      estimates->survivalVariance(release, reach)));
            }
        }
    }
    // Also needed for null estimates, since views must then drop the old texts.
    announceTexts();
}

ConstrainCaptureTableModel::ConstrainCaptureTableModel(int datasetId)
    : ConstrainTableModel(datasetId, sorel::ConstrainCaptureParamsKey)
{
    setDatasetId(datasetId);
}

void ConstrainCaptureTableModel::setDatasetId(int)
{
    StudyIndex* index = StudyIndex::instance();
    index->setParameterKind(StudyIndex::Capture);
    QStringList rows;
    for (int i = 0; i < index->columnCount(); ++i)
        rows << index->siteName(i) +
                    (index->isLastColumn(i) ? QStringLiteral(" Survival*Capture") : QString());
    setLabels(rows, releaseLabels(index));
}

void ConstrainCaptureTableModel::setEstimates(const sorel::Estimates* estimates)
{
    if (datasetId_ == -1)
        return;
    takeEstimates(estimates);
    if (estimates) {
        StudyIndex* index = StudyIndex::instance();
        index->setParameterKind(StudyIndex::Capture);
        for (int i = 0; i < index->columnCount(); ++i) {
            for (int j = 0; j < index->releaseCount(); ++j) {
                const int release = index->releaseIndex(j);
                const int reach = index->siteIndex(i);
                // Lambda is a single value per release, so the last row passes no reach.
                const QString text = index->isLastColumn(i)
                                         ? valueText(estimates, estimates->lambda(release),
                                                     estimates->lambdaVariance(release))
                                         : valueText(estimates, estimates->capture(release, reach),
                                                     estimates->captureVariance(release, reach));
                setCellText(i, j, text);
            }
        }
    }
    announceTexts();
}
