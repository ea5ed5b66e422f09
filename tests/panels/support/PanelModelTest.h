#pragma once

#include "../../studydb/support/StudyDbTest.h"

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include <set>
#include <utility>

// Grid cells as (row, column).
using Cells = std::set<std::pair<int, int>>;

// A study database whose rows the set-up model tests write directly, with the design settings
// they depend on.
class PanelModelTest : public StudyDbTest {
protected:
    // Sets study_type and using_virtual_release.
    static void setDesign(int studyType, bool usingVirtualRelease);
    // A dataset with sites S0 .. S(count - 1), active as given (all by default).
    int datasetWithSites(int count, const std::set<int>& inactive = {});
    void assignRole(int group, int releaseId);

    // Cells whose check state is Checked, or whose data is valid for a role.
    static Cells checkedCells(const QAbstractItemModel& model);
    static Cells cellsWithBoxes(const QAbstractItemModel& model);
    static QStringList headers(const QAbstractItemModel& model, Qt::Orientation orientation);
    static void click(QAbstractItemModel& model, int row, int column);
};
