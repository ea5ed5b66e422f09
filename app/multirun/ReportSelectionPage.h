#pragma once

#include "ui_ReportSelectionWidget.h"

#include <QWizardPage>

class QLabel;

namespace sorel {
class OutputSelectionModel;
}

namespace multi_run_wizard {

// The wizard's second page: the reports and plots written for every group, and their folder,
// on the form of the report generator. The wizard goes on only with an output ticked: a run
// without one would write nothing; until then a line under the tree says so.
class ReportSelectionPage : public QWizardPage {
    Q_OBJECT

public:
    // model: the multi-run output selection (not owned; may be null).
    explicit ReportSelectionPage(sorel::OutputSelectionModel* model, QWidget* parent = nullptr);

    int nextId() const override { return 2; }
    // Whether a report or a plot that the run can write is ticked.
    bool isComplete() const override;
    bool validatePage() override { return isComplete(); }
    // The folder, "/" and the current dataset's name up to its first "." (made safe as part of
    // a file name).
    QString outputPrefix() const;
    QString folder() const { return ui.directoryLineEdit->text(); }
    // The line that tells why the wizard does not go on; hidden while an output is ticked.
    QLabel* noOutputLabel() const { return noOutputLabel_; }

    Ui_ReportSelectionWidget ui;

public slots:
    void onDirectoryTool();
    void onDatasetChanged();

private:
    void onSelectionChanged();

    sorel::OutputSelectionModel* model_;
    QLabel* noOutputLabel_;
    QString datasetBaseName_;
};

} // namespace multi_run_wizard
