#pragma once

#include "framework/db/DbController.h"

#include <QMap>
#include <QString>

// The datasets: one row per loaded capture-history file.
class DatasetsController : public zor::DbController {
public:
    DatasetsController();

    // Inserts a dataset (name bound as a parameter) and returns its id; -1 when the
    // statement cannot be prepared or the row not written. Called inside the capture-history
    // load.
    int addDataset(const QString& name, int dataTemplateId);
    // Every dataset's id to its name.
    QMap<int, QString> names();
    // The dataset's name; empty when no dataset has that id (such as -1, the
    // current dataset before any load).
    QString name(int id);
    // Whether a dataset has that id.
    bool exists(int id);
};
