/*
 * Turns the row and column of a marked constraint cell into the text that names its parameter.
 * Columns stand for releases and rows for reaches or sites; the study design, and for design 0 the
 * virtual-release switch, decides how a row is shifted into the site list. The site names are read
 * once in the constructor, so the label methods run no query of their own.
 */
#include "reports/config/ConstraintLabeler.h"

#include "studydb/queries/GroupsController.h"
#include "studydb/queries/SitesController.h"

ConstraintLabeler::ConstraintLabeler(int studyDesign, bool virtualRelease, int datasetId)
    : studyDesign_(studyDesign), virtualRelease_(virtualRelease),
      siteNames_(SitesController().siteNames(datasetId)),
      groupNames_(GroupsController::groupNames())
{
}

QString ConstraintLabeler::columnLabel(int column) const
{
    switch (studyDesign_) {
    case 0:
        return virtualRelease_ ? QStringLiteral("V1(%1)").arg(column + 1) : QStringLiteral("R1");
    case 1:
        return column == 0 ? QStringLiteral("R1") : QStringLiteral("R2");
    default:
        if (column == 0)
            return QStringLiteral("V1");
        return column == 1 ? QStringLiteral("R2") : QStringLiteral("R3");
    }
}

QString ConstraintLabeler::survivalLabel(int row, int column) const
{
    const QString to = QStringLiteral(" to ");
    const QString releaseTo = QStringLiteral("Release to ");
    switch (studyDesign_) {
    case 0:
        if (virtualRelease_)
            return site(row) + to + site(row + 1);
        return row == 0 ? releaseTo + site(0) : site(row - 1) + to + site(row);
    case 1:
        return row == 0 ? releaseTo + site(0) : site(row - 1) + to + site(row);
    default:
        // Row 2 is the release reach of the later columns, so column 0 steps over it: its row 3
        // gives r = 2 and reads "site 2 to site 3", the same reach that row 3 names in the other
        // columns.
        if (column != 0)
            return row == 2 ? releaseTo + site(2) : site(row - 1) + to + site(row);
        const int r = row >= 2 ? row - 1 : row;
        return site(r) + to + site(r + 1);
    }
}

QString ConstraintLabeler::captureLabel(int row) const
{
    switch (studyDesign_) {
    case 0:
        // With a virtual release site 0 has no capture row, so row 0 names site 1.
        return virtualRelease_ ? site(row + 1) : site(row);
    case 1:
        return site(row);
    default:
        return site(row + 1);
    }
}
