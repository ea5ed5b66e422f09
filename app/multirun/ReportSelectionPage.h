#pragma once

#include "ui_ReportSelectionWidget.h"

#include <QWizardPage>

namespace sorel {
class OutputSelectionModel;
}

namespace multi_run_wizard {

// The wizard's second page: the reports and plots written for every group, and their folder,
// on the form of the report generator.
class ReportSelectionPage : public QWizardPage {
    Q_OBJECT

public:
    // model: the multi-run output selection (not owned; may be null).
    explicit ReportSelectionPage(sorel::OutputSelectionModel* model, QWidget* parent = nullptr);

    int nextId() const override { return 2; }
    // The folder, "/" and the current dataset's name up to its first "." (made safe as part of
    // a file name).
    QString outputPrefix() const;
    QString folder() const { return ui.directoryLineEdit->text(); }

    Ui_ReportSelectionWidget ui;

public slots:
    void onDirectoryTool();
    void onDatasetChanged();

private:
    sorel::OutputSelectionModel* model_;
    QString datasetBaseName_;
};

} // namespace multi_run_wizard
