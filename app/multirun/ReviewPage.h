#pragma once

#include <QWizardPage>

class QLabel;

namespace sorel {
class AttributeGroupSelectionTableModel;
class OutputSelectionModel;
} // namespace sorel

namespace multi_run_wizard {

// The wizard's last page, before Run.
class ReviewPage : public QWizardPage {
    Q_OBJECT

public:
    // Built with the group and output selections the run uses (not owned); the page's text
    // does not depend on them.
    ReviewPage(sorel::AttributeGroupSelectionTableModel* groups,
               sorel::OutputSelectionModel* outputs, QWidget* parent = nullptr);

    void initializePage() override;
    QLabel* label() const { return label_; }

private:
    QLabel* label_;
};

} // namespace multi_run_wizard
