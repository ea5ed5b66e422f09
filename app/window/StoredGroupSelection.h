#pragma once

#include <QVariant>

namespace sorel {

// The single-run attribute-group selection as the settings hold it: selected_attribute and
// selected_attribute_groups (invalid while no choice is stored). The window keeps the one the
// tags were last set from, which a change the database refuses puts back.
struct StoredGroupSelection {
    static StoredGroupSelection read();
    // Stores both again; a value that was not stored is removed.
    void write() const;

    QVariant attribute;
    QVariant groups;
};

} // namespace sorel
