#pragma once

#include "panels/setup/SetUpPanel.h"

#include "ui_SiteWidget.h"

class SiteSelectionTableModel;

// "Active Sites": which detection sites take part in the analysis. Apply stores the marks under
// selected_sites and announces them, so the main window writes them to the sites table.
class SiteWidget : public SetUpPanel, public Ui_SiteWidget {
    Q_OBJECT

public:
    explicit SiteWidget(SiteSelectionTableModel* model);

    bool hasUnappliedChanges() const override;

signals:
    void activeSitesChanged();

protected:
    void apply() override;
    void discardEdits() override;

private:
    SiteSelectionTableModel* model_;
};
