#pragma once

#include <QList>

namespace sorel {

// The attribute ids of a dataset, ascending; empty for -1 or a dataset without attributes.
QList<int> attributeIdsOfDataset(int datasetId);

// Whether a row of the datasets table has the id.
bool datasetExists(int datasetId);

// Gives the lots and bins of the dataset the smallest tag-life dataset id: all of them when
// reassign is true, else those without one; with no tag-life dataset, none has one.
void assignDefaultTagLifeDataset(int datasetId, bool reassign);

} // namespace sorel
