// SorelReport::writeConfiguration: the table of the choices the results rest on.
#include "reports/SorelReport.h"

#include "estimation/likelihood/CheckMap.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "reports/config/AttributeGroupChoice.h"
#include "reports/config/ConstraintLabeler.h"
#include "reports/taglife/TagLifeNames.h"
#include "studydb/queries/DatasetsController.h"
#include "studydb/queries/GroupsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextCursor>
#include <QTextTable>

namespace {

// The marked cells of a stored constraint grid as "column_label" texts, or "none".
template <typename Label>
QString constraintText(const QVariant& stored, const ConstraintLabeler& labeler, Label label)
{
    QString text;
    const sorel::CheckMap marks = sorel::checkMapFromVariantMap(stored.toMap());
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        if (!it.value())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += labeler.columnLabel(it.key().second) + QLatin1Char('_') +
                label(it.key().first, it.key().second);
    }
    return text.isEmpty() ? QStringLiteral("none") : text;
}

// The name of the site at the smallest marked row of the column below siteCount; "NA" for none.
QString firstCommonSite(const sorel::CheckMap& marks, int column, int siteCount,
                        const QStringList& siteNames)
{
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        if (it.value() && it.key().second == column && it.key().first >= 0 &&
            it.key().first < siteCount)
            return siteNames.value(it.key().first);
    return QStringLiteral("NA");
}

} // namespace

void SorelReport::writeConfiguration(QTextCursor* cursor, bool showBootstrapIterations)
{
    SorelSettings* settings = SorelSettings::instance();
    const int dataset = settings->value(sorel::CurrentDatsetKey).toInt();
    if (dataset == -1)
        return;

    GroupsReleasesController groupsReleases;
    SitesController sites;
    LotsController lots;
    TagLifeDatasetsController tagLifeDatasets;
    const QVector<int> activeSites = sites.activeSiteIds(dataset);
    const QMap<int, QString> siteNames = sites.siteNameMap(dataset);
    const QMap<int, QString> releaseNames = ReleasesController().releaseNameMap(dataset);
    const QMap<int, QString> groupNames = GroupsController::groupNames();
    const QVector<int> designGroups = GroupsController().designGroups();
    const int studyType = settings->value(sorel::StudyTypeKey).toInt();
    const bool virtualRelease = settings->value(sorel::UsingVirtualReleaseKey).toBool();
    const bool correctionsDisabled = settings->value(sorel::TagLifeCorrectionsDisabledKey).toBool();
    const sorel::AttributeGroupChoice attributeGroups = sorel::AttributeGroupChoice::read(dataset);

    const int attributeRows = attributeGroups.namesGroups() ? 1 : 0;
    const QVector<int> lotIds = lots.lotIds(dataset);
    int tagLifeRows = 0;
    if (correctionsDisabled)
        tagLifeRows = 1;
    else if (tagLifeDatasets.count() > 0)
        tagLifeRows = lotIds.size();
    int groupRows = 0;
    for (int group : designGroups)
        groupRows += std::max(1, groupsReleases.releaseIds(dataset, group).size());
    const int siteRows = activeSites.size();
    const int bootstrapRows = reportKind() == 9 ? 1 : 0;
    const int sharedRows = groupsReleases.groupReleasePairs().size() > 1 ? 3 : 0;

    const int rows =
        1 + attributeRows + tagLifeRows + groupRows + siteRows + 1 + bootstrapRows + 2 + sharedRows;
    QTextTable* table = cursor->insertTable(rows, 2, tableFormat);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 2; ++c)
            table->cellAt(r, c).setFormat(paddedCellFormat);

    int row = 0;
    auto label = [&](const QString& text) { writeCell(table, row, 0, text, boldCellFormat); };
    auto value = [&](const QString& text) { writeCell(table, row, 1, text, cellFormat); };
    // A label over count rows, merged when there are several.
    auto block = [&](const QString& text, int count) {
        label(text);
        if (count > 1)
            table->mergeCells(row, 0, count, 1);
    };

    label(QStringLiteral("Dataset"));
    value(DatasetsController().name(dataset));
    ++row;

    if (attributeRows) {
        label(QStringLiteral("Attribute Group"));
        value(attributeGroups.text());
        ++row;
    }

    if (correctionsDisabled) {
        label(QStringLiteral("Tag Life Curves"));
        value(QStringLiteral("NA"));
        ++row;
    } else if (tagLifeRows > 0) {
        block(QStringLiteral("Tag Life Curves"), tagLifeRows);
        const QMap<int, QString> lotNames = lots.lotNames(dataset);
        for (int lot : lotIds) {
            const int tagLifeId = lots.tagLifeDatasetId(lot);
            value(QStringLiteral("Lot ") + lotNames.value(lot) + QStringLiteral(" / ") +
                  sorel::tagLifeDatasetName(tagLifeDatasets, tagLifeId) + QStringLiteral(": ") +
                  tagLifeDatasets.curveName(tagLifeId));
            ++row;
        }
    }

    if (groupRows > 0) {
        block(QStringLiteral("Groups"), groupRows);
        for (int group : designGroups) {
            const QVector<int> releases = groupsReleases.releaseIds(dataset, group);
            const QString prefix = groupNames.value(group) + QStringLiteral(": ");
            if (releases.isEmpty()) {
                value(prefix + QStringLiteral("No releases defined"));
                ++row;
            }
            for (int release : releases) {
                value(prefix + releaseNames.value(release));
                ++row;
            }
        }
    }

    if (siteRows > 0) {
        block(QStringLiteral("Active Detection Sites"), siteRows);
        for (int i = 0; i < siteRows; ++i) {
            value(QStringLiteral("D%1: ").arg(i) + siteNames.value(activeSites[i]));
            ++row;
        }
    }

    label(QStringLiteral("Optimizer"));
    {
        const std::unique_ptr<zor::OptimizerI> optimizer =
            zor::createOptimizerFromString(settings->stringValue(sorel::OptimizerKey));
        value(optimizer ? optimizer->description() : QString());
    }
    ++row;

    if (bootstrapRows) {
        label(QStringLiteral("Number of Variance Bootstrap Iterations"));
        value(showBootstrapIterations
                  ? QString::number(
                        settings->value(sorel::FullVarianceBootstrapIterationsUsedKey).toInt())
                  : QStringLiteral("NA"));
        ++row;
    }

    const ConstraintLabeler labeler(studyType, virtualRelease, dataset);
    label(QStringLiteral("Survival parameters logististically constrained"));
    value(constraintText(settings->value(sorel::ConstrainSurvivalParamsKey), labeler,
                         [&](int r, int c) { return labeler.survivalLabel(r, c); }));
    ++row;
    label(QStringLiteral("Capture parameters fixed at 1.0"));
    value(constraintText(settings->value(sorel::ConstrainCaptureParamsKey), labeler,
                         [&](int r, int) { return labeler.captureLabel(r); }));
    ++row;

    if (sharedRows) {
        const sorel::CheckMap common =
            sorel::checkMapFromVariantMap(settings->value(sorel::CommonParamsKey).toMap());
        const QStringList allSiteNames = sites.siteNames(dataset);
        label(QStringLiteral("First common survival site"));
        value(firstCommonSite(common, 0, siteRows, allSiteNames));
        ++row;
        label(QStringLiteral("First common capture site"));
        value(firstCommonSite(common, 1, siteRows, allSiteNames));
        ++row;
        bool finalCommon = false;
        for (auto it = common.cbegin(); it != common.cend(); ++it)
            finalCommon = finalCommon || (it.value() && it.key().second > 1);
        label(QStringLiteral("Final product parameters"));
        value(finalCommon ? QStringLiteral("common") : QStringLiteral("unique"));
        ++row;
    }
    cursor->movePosition(QTextCursor::End);
}
