#pragma once

#include <QString>

#include <functional>

namespace sorel {

class TagLifePlot;

// Runs draw once per tag-life dataset of the plot's model with the dataset shown and its
// curves built, and deletes the set's curves again after each.
void forEachTagLifeDataset(TagLifePlot* plot,
                           const std::function<void(const QString& datasetName)>& draw);

} // namespace sorel
