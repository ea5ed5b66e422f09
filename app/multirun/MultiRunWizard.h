#pragma once

#include <QString>
#include <QWizard>

namespace sorel {
class AttributeGroupSelectionTableModel;
class AttributesController;
class OutputSelectionModel;
} // namespace sorel

namespace multi_run_wizard {

class AttributeGroupSelectionPage;
class ReportSelectionPage;
class ReviewPage;

// "Multi-Run Wizard": the groups to run (page 0), the outputs and their folder (page 1), and
// Run (page 2). Run stores the choices; Cancel (or closing the wizard) brings the models back to
// what is stored.
class MultiRunWizard : public QWizard {
    Q_OBJECT

public:
    // groups: MultiRunAttributeGroupSelectionModelKind, attributes: AttributesModelKind,
    // outputs: OutputSelectionMultiModelKind; none owned, any may be null.
    MultiRunWizard(sorel::AttributeGroupSelectionTableModel* groups,
                   sorel::AttributesController* attributes, sorel::OutputSelectionModel* outputs);

    // Page 1's folder, "/" and the dataset name up to its first ".".
    QString outputPrefix() const;

    AttributeGroupSelectionPage* groupPage() const { return groupPage_; }
    ReportSelectionPage* reportPage() const { return reportPage_; }
    ReviewPage* reviewPage() const { return reviewPage_; }

public slots:
    void onFinishedButtonClicked();
    void onCancelButtonClicked();

private:
    sorel::AttributeGroupSelectionTableModel* groups_;
    sorel::OutputSelectionModel* outputs_;
    AttributeGroupSelectionPage* groupPage_;
    ReportSelectionPage* reportPage_;
    ReviewPage* reviewPage_;
};

} // namespace multi_run_wizard
