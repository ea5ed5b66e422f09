#pragma once

#include "panels/setup/SetUpPanel.h"

#include "ui_TagLifeGroupMappingWidget.h"

class TagLifeGroupMappingModel;

// "Map Tag Life Data to Lots": which tag-life dataset serves each lot. Apply stores the grid
// under tag_life_group_mapping and announces it, so the main window writes the lots table.
class TagLifeGroupMappingWidget : public SetUpPanel, public Ui_TagLifeGroupMappingWidget {
    Q_OBJECT

public:
    explicit TagLifeGroupMappingWidget(TagLifeGroupMappingModel* model);

    bool hasUnappliedChanges() const override;

signals:
    void tagLifeGroupMappingChanged();

protected:
    void apply() override;
    void discardEdits() override;

private:
    TagLifeGroupMappingModel* model_;
};
