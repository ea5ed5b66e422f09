/*
 * Finds which groups of the selected attribute are marked for the analysis and words them for the
 * reports. read() copies everything from the settings and the study database into a plain value,
 * and namesGroups() and text() work on that copy alone. Callers ask namesGroups() before using
 * text().
 */
#include "reports/config/AttributeGroupChoice.h"

#include "estimation/likelihood/CheckMap.h"
#include "studydb/queries/AttributeGroupsController.h"
#include "studydb/queries/DatasetAttributesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QStringList>

namespace sorel {

namespace {

// The grid column of the "Select" marks.
constexpr int SelectColumn = 2;

} // namespace

AttributeGroupChoice AttributeGroupChoice::read(int datasetId)
{
    AttributeGroupChoice choice;
    SorelSettings* settings = SorelSettings::instance();
    choice.attributeId = settings->value(SelectedAttributeKey).toInt();
    // All lists stay empty on this path, which makes namesGroups() false.
    if (choice.attributeId == -1 || datasetId == -1)
        return choice;
    const QVariant stored = settings->value(SelectedAttributeGroupsKey);
    AttributeGroupsController groups;
    choice.groupIds = groups.groupIds(choice.attributeId);
    // Without a stored selection the panel marks every group.
    if (!stored.isValid()) {
        // The names are left empty here; both id lists have the same size, so namesGroups() is
        // false and text() is not needed.
        choice.selectedGroupIds = choice.groupIds;
        return choice;
    }
    // The stored grid lists the groups of every attribute, attributes in ascending id order.
    int offset = 0;
    const QMap<int, int> counts = groups.groupCounts();
    // With 3 groups under attribute 1 and 4 under attribute 2, attribute 2 gets offset 3 and its
    // groups are read from grid rows 3 to 6. Ascending keys let the loop stop at the attribute
    // itself.
    for (auto it = counts.cbegin(); it != counts.cend() && it.key() < choice.attributeId; ++it)
        offset += it.value();
    const CheckMap marks = checkMapFromVariantMap(stored.toMap());
    const QMap<int, QString> groupNames = groups.groupNames(choice.attributeId);
    for (int row = 0; row < choice.groupIds.size(); ++row) {
        // A cell absent from the stored grid counts as unmarked.
        if (marks.value(qMakePair(row + offset, SelectColumn), false)) {
            choice.selectedGroupIds.append(choice.groupIds[row]);
            choice.selectedGroupNames.append(groupNames.value(choice.groupIds[row]));
        }
    }
    choice.attributeName =
        DatasetAttributesController().attributes(datasetId).value(choice.attributeId);
    return choice;
}

bool AttributeGroupChoice::namesGroups() const
{
    return attributeId != -1 && selectedGroupIds.size() < groupIds.size() &&
           !selectedGroupIds.isEmpty();
}

QString AttributeGroupChoice::text() const
{
    return attributeName + QStringLiteral(" - ") +
           QStringList(selectedGroupNames).join(QStringLiteral(", "));
}

} // namespace sorel
