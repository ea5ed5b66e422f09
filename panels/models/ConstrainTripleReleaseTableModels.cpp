/*
 * Lays out the survival and capture grids of the triple design and writes estimates with their
 * variances into them as text. setDatasetId loads the site and release ids and builds the labels,
 * taking the rows from the subclass; setEstimates then turns each (release, k) pair into a cell.
 * Both steps share siteIds_ and releaseIds_, so the ids must be loaded before estimates arrive,
 * which the constructors see to. The rows setEstimates fills must agree with rowLabels of the same
 * class.
 */
#include "panels/models/ConstrainTripleReleaseTableModels.h"

#include "estimation/estimates/Estimates.h"
#include "studydb/queries/GroupsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/ReleaseGroup.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/SettingKey.h"

#include <algorithm>

ConstrainTripleReleaseTableModel::ConstrainTripleReleaseTableModel(int datasetId, int settingsKey)
    : ConstrainTableModel(datasetId, settingsKey)
{
}

void ConstrainTripleReleaseTableModel::setDatasetId(int datasetId)
{
    datasetId_ = datasetId;
    SitesController sites;
    siteIds_ = sites.activeSiteIds(datasetId);
    siteNames_ = sites.siteNameMap(datasetId);
    GroupsReleasesController groups;
    releaseIds_ = groups.designReleaseIds(datasetId);
    // The design ids are taken to start with the virtual releases, so the first
    // virtualReleaseCount_ positions form the pooled column. The minimum keeps releaseIds_[p] in
    // range if more virtual than design releases are reported.
    virtualReleaseCount_ =
        std::min<int>(groups.virtualReleaseIds(datasetId).size(), releaseIds_.size());
    const QMap<int, QString> releaseNames = ReleasesController().releaseNameMap(datasetId);

    QStringList pooled;
    for (int p = 0; p < virtualReleaseCount_; ++p)
        pooled << releaseNames.value(releaseIds_[p]);
    // For releases A, B, C, D with two virtual ones, column 0 starts with "A, B" and C and D
    // become columns 1 and 2.
    QStringList columns{pooled.join(QStringLiteral(", ")) + QStringLiteral(" (") +
                        releaseGroupName(sorel::V1Group) + QLatin1Char(')')};
    for (int p = virtualReleaseCount_; p < releaseIds_.size(); ++p)
        columns << releaseNames.value(releaseIds_[p]) + QStringLiteral(" (") +
                       releaseGroupName(groups.releaseGroup(datasetId, releaseIds_[p])) +
                       QLatin1Char(')');
    setLabels(rowLabels(), columns);
}

QString ConstrainTripleReleaseTableModel::siteName(int position) const
{
    if (position < 0 || position >= siteIds_.size())
        return QString();
    return siteNames_.value(siteIds_[position]);
}

template <class Text>
QString ConstrainTripleReleaseTableModel::joined(int from, int to, Text text) const
{
    QStringList texts;
    for (int release = from; release < to; ++release)
        texts << text(release);
    return texts.join(QStringLiteral(", "));
}

ConstrainTripleReleaseSurvivalTableModel::ConstrainTripleReleaseSurvivalTableModel(int datasetId)
    : ConstrainTripleReleaseTableModel(datasetId, sorel::ConstrainSurvivalParamsKey)
{
    // Called here and not in the base constructor, because setDatasetId needs rowLabels, which is
    // still pure virtual there.
    setDatasetId(datasetId);
}

QStringList ConstrainTripleReleaseSurvivalTableModel::rowLabels() const
{
    QStringList rows;
    // k counts the reaches and falls one behind row after the release row: row 3 has k = 2 and
    // reads site 2 to site 3. An empty site list gives the bound -1 and no rows.
    for (int row = 0, k = 0; row < siteIds_.size() - 1; ++row) {
        if (row == 2) {
            rows << QStringLiteral("Release to ") + siteName(2);
            continue;
        }
        rows << siteName(k) + QStringLiteral(" to ") + siteName(k + 1);
        ++k;
    }
    return rows;
}

void ConstrainTripleReleaseSurvivalTableModel::setEstimates(const sorel::Estimates* estimates)
{
    takeEstimates(estimates);
    if (estimates && datasetId_ != -1) {
        const int c = siteIds_.size();
        const int e = releaseIds_.size();
        // Reach k belongs in row k - 1 until the release row at index 2 must be skipped, then in
        // row k. With five sites, k = 1, 2, 3 lands in rows 0, 1, 3.
        for (int k = 1; k <= c - 2; ++k)
            setCellText(k < 3 ? k - 1 : k, 0, joined(0, e - 2, [&](int release) {
                            return estimateText(estimates->survival(release, k),
                                                estimates->survivalVariance(release, k));
                        }));
        // These are the last two releases, positions 2 and 3 when e is 4. Their k = 1 is the
        // release row, hence k + 1. With fewer than two releases the first test fails and neither
        // column is written.
        for (int column = 1; column <= 2 && e - 3 + column >= 0; ++column) {
            const int release = e - 3 + column;
            for (int k = 1; k <= c - 3; ++k)
                setCellText(k + 1, column,
                            estimateText(estimates->survival(release, k),
                                         estimates->survivalVariance(release, k)));
        }
    }
    announceTexts();
}

ConstrainTripleReleaseCaptureTableModel::ConstrainTripleReleaseCaptureTableModel(int datasetId)
    : ConstrainTripleReleaseTableModel(datasetId, sorel::ConstrainCaptureParamsKey)
{
    setDatasetId(datasetId);
}

QStringList ConstrainTripleReleaseCaptureTableModel::rowLabels() const
{
    QStringList rows;
    const int last = siteIds_.size() - 2;
    for (int g = 0; g <= last; ++g)
        rows << siteName(g + 1) + (g == last ? QStringLiteral(" Survival*Capture") : QString());
    return rows;
}

// The V1 column pools the virtual releases, counted from the release groups: a release outside
// the design's roles is not among the design releases and must not shift the later columns.
void ConstrainTripleReleaseCaptureTableModel::setEstimates(const sorel::Estimates* estimates)
{
    takeEstimates(estimates);
    if (estimates && datasetId_ != -1) {
        const int c = siteIds_.size();
        const int e = releaseIds_.size();
        const int v = virtualReleaseCount_;
        const int last = c - 2;
        const auto captureText = [&](int release, int k) {
            return estimateText(estimates->capture(release, k),
                                estimates->captureVariance(release, k));
        };
        const auto lambdaText = [&](int release) {
            return estimateText(estimates->lambda(release), estimates->lambdaVariance(release));
        };
        if (last >= 0) {
            for (int k = 1; k <= c - 2; ++k)
                setCellText(k - 1, 0,
                            joined(0, v, [&](int release) { return captureText(release, k); }));
            setCellText(last, 0, joined(0, v, lambdaText));
        }
        // A later release starts one row lower than the V1 column: with five sites its k = 1, 2
        // fills rows 1 and 2, and lambda goes to row 3.
        for (int release = v; release < e && last >= 0; ++release) {
            const int column = release - v + 1;
            for (int k = 1; k <= c - 3; ++k)
                setCellText(k, column, captureText(release, k));
            setCellText(last, column, lambdaText(release));
        }
    }
    announceTexts();
}
