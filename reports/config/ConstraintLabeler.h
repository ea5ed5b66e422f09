#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Names the parameter of a marked cell of a constraint grid, for the configuration table.
// Built for one call; a site index outside the dataset's sites names an empty site.
class ConstraintLabeler {
public:
    // Reads the names of all the dataset's sites (id order) and of the release groups.
    ConstraintLabeler(int studyDesign, bool virtualRelease, int datasetId);

    // The release label of a grid column: "V1(n)", "R1", "R2", "V1", "R3" by design.
    QString columnLabel(int column) const;
    // The reach of a survival-grid cell, "Release to X" or "X to Y".
    QString survivalLabel(int row, int column) const;
    // The site of a capture-grid row.
    QString captureLabel(int row) const;

private:
    // S(i), empty outside the list.
    QString site(int index) const { return siteNames_.value(index); }

    int studyDesign_;
    bool virtualRelease_;
    QStringList siteNames_;
    QMap<int, QString> groupNames_;
};
