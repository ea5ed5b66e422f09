#pragma once

#include <QList>
#include <QString>

namespace sorel {

// The attribute groups of the single-run analysis as applied: the attribute of
// selected_attribute and the groups marked for it in selected_attribute_groups, read from the
// settings and the study database. The reports read this rather than the set-up panel's
// model, which a view may be showing with unapplied edits and which belongs to the GUI thread.
struct AttributeGroupChoice {
    // Reads the choice for the dataset.
    static AttributeGroupChoice read(int datasetId);

    // Whether the reports name the groups: an attribute is chosen, some but not all of its
    // groups are marked.
    bool namesGroups() const;
    // "attribute - group, group".
    QString text() const;

    int attributeId = -1;
    QString attributeName;
    // The attribute's groups ordered by name, and those marked, in that order.
    QList<int> groupIds;
    QList<int> selectedGroupIds;
    QList<QString> selectedGroupNames;
};

} // namespace sorel
