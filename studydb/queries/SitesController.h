#pragma once

#include "framework/db/DbController.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The detection sites of a dataset, in ascending id (their order in the
// capture-history file), which of them the user made active, and the start-up
// upgrade of the sites table.
class SitesController : public zor::DbController {
public:
    SitesController();
    // The sites model is needed only by addActiveColumn.
    explicit SitesController(zor::DbModel* sitesModel);

    QStringList siteNames(int datasetId);
    // All site ids of the dataset, kept by this controller: asking again for the
    // dataset read last returns them without a query. Valid while the controller
    // lives.
    const QVector<int>& siteIds(int datasetId);
    // The active sites' ids; a site counts as active when its column holds 1 or
    // the text 'true' (the default of the upgraded column).
    QVector<int> activeSiteIds(int datasetId);
    QMap<int, QString> siteNameMap(int datasetId);
    // Writes flags[i] as the active flag of the i-th site. Sites beyond the flags
    // are left as they are. Stops at the first failing write and returns its error
    // type (-1 without the study tables); 0 when every flag was written.
    int setSitesActive(int datasetId, const QVector<bool>& flags);

    // Adds the active column to a sites table that lacks it, every existing row
    // reading 'true'; fails harmlessly where the column exists.
    void addActiveColumn();

private:
    int datasetId_ = -1;
    QVector<int> siteIds_;
};
