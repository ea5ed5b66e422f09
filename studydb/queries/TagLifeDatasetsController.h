#pragma once

#include "framework/db/DbController.h"

#include <QMap>
#include <QString>

// The tag-life datasets: one per loaded tag-life data file, with the curve last
// fitted to it. A new one has the curve "none", truncation count -1 and no
// estimates.
class TagLifeDatasetsController : public zor::DbController {
public:
    TagLifeDatasetsController();

    // Inserts a dataset of that name (bound as a parameter); its id, or -1 when the
    // statement cannot be prepared or the row not written. Called inside the tag-life data
    // load.
    int addDataset(const QString& name);
    // Every tag-life dataset's id to its name.
    QMap<int, QString> names();
    int count();
    // The name; the one-character text U+FFFF when no dataset has that id.
    QString name(int id);
    // The stored curve name; empty when no dataset has that id.
    QString curveName(int id);
    // Whether some row has estimates_exist 1: the stored correction's datasets (the datasets
    // its bins were mapped to, not necessarily the first); false for an empty table.
    bool estimatesExist();
    // Stores a fitted curve and marks the estimates as existing; the error type.
    int setCurve(int id, const QString& curveName, int truncationCount);
    // Sets estimates_exist of every row; the error type.
    int setEstimatesExist(int value);
    // The smallest id; 0 when there is none.
    int firstId();
    // Deletes the dataset and its failure times in one transaction: both go, or, when the
    // database refuses either, neither, and *error (when given) receives its text. Whether
    // they went. Not inside another transaction.
    bool removeDataset(int id, QString* error);
    // Gives the lots and bins of the capture-history dataset the first (smallest) tag-life
    // dataset: all of them when reassign is true, else those without one; with no tag-life
    // dataset, none has one. No transaction of its own; the error type of the first failing
    // write, 0 when all were written.
    int assignFirstToDataset(int datasetId, bool reassign);
};
