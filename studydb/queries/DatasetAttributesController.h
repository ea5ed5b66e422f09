#pragma once

#include <QMap>
#include <QString>

// The attributes of the datasets: the columns of a dataset's attribute-group file, each with
// the groups of its values (AttributeGroupsController).
class DatasetAttributesController {
public:
    // Attribute id to name of the dataset's attributes, in id order; none for a dataset
    // without attributes (such as -1, the current dataset before any load).
    QMap<int, QString> attributes(int datasetId);
};
