#pragma once

#include <QList>

namespace sorel {

// The attribute ids of a dataset, ascending; empty for -1 or a dataset without attributes.
QList<int> attributeIdsOfDataset(int datasetId);

// Whether a row of the datasets table has the id.
bool datasetExists(int datasetId);

} // namespace sorel
