#pragma once

#include <QWizardPage>

class QLabel;

namespace sorel {
class AttributeGroupSelectionTableModel;
class OutputSelectionModel;
} // namespace sorel

namespace multi_run_wizard {

// The wizard's last page, before Run: it names the bootstrap iterations every group's run will
// use, so that a long run is never a surprise.
class ReviewPage : public QWizardPage {
    Q_OBJECT

public:
    // Built with the group and output selections the run uses (not owned; outputs may be null).
    ReviewPage(sorel::AttributeGroupSelectionTableModel* groups,
               sorel::OutputSelectionModel* outputs, QWidget* parent = nullptr);

    // "Click run to start multi-run." and, when the outputs chosen need a bootstrap, the
    // iterations each group's run takes from the settings.
    void initializePage() override;
    QLabel* label() const { return label_; }

private:
    sorel::OutputSelectionModel* outputs_;
    QLabel* label_;
};

} // namespace multi_run_wizard
