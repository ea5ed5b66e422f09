/*
 * Writes the rows and settings that a set-up model reads, and reduces a model's grid to plain sets
 * of cells or lists of labels that a test can compare in one step.
 */
#include "PanelModelTest.h"

#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

void PanelModelTest::setDesign(int studyType, bool usingVirtualRelease)
{
    SorelSettings::instance()->setValue(sorel::StudyTypeKey, studyType);
    SorelSettings::instance()->setValue(sorel::UsingVirtualReleaseKey, usingVirtualRelease);
}

int PanelModelTest::datasetWithSites(int count, const std::set<int>& inactive)
{
    const int dataset = addDataset(QStringLiteral("d"));
    // datasetWithSites(3, {1}) writes S0 and S2 with active 1 and S1 with active 0.
    for (int i = 0; i < count; ++i)
        addSite(dataset, i, QStringLiteral("S%1").arg(i), inactive.count(i) ? 0 : 1);
    return dataset;
}

void PanelModelTest::assignRole(int group, int releaseId)
{
    insert("INSERT INTO groups_releases (group_id, release_id) VALUES (?, ?)", {group, releaseId});
}

Cells PanelModelTest::checkedCells(const QAbstractItemModel& model)
{
    Cells cells;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.data(model.index(r, c), Qt::CheckStateRole) == Qt::Checked)
                cells.insert({r, c});
    return cells;
}

Cells PanelModelTest::cellsWithBoxes(const QAbstractItemModel& model)
{
    Cells cells;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.data(model.index(r, c), Qt::CheckStateRole).isValid())
                cells.insert({r, c});
    return cells;
}

QStringList PanelModelTest::headers(const QAbstractItemModel& model, Qt::Orientation orientation)
{
    QStringList labels;
    const int count = orientation == Qt::Horizontal ? model.columnCount() : model.rowCount();
    for (int s = 0; s < count; ++s)
        labels << model.headerData(s, orientation).toString();
    return labels;
}

void PanelModelTest::click(QAbstractItemModel& model, int row, int column)
{
    // The value is empty, so the model itself has to work out the new state. A refused click fails
    // the test but does not stop it.
    EXPECT_TRUE(model.setData(model.index(row, column), QVariant(), Qt::CheckStateRole));
}
