#include "app/multirun/ReviewPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace multi_run_wizard {

ReviewPage::ReviewPage(sorel::AttributeGroupSelectionTableModel*, sorel::OutputSelectionModel*,
                       QWidget* parent)
    : QWizardPage(parent), label_(new QLabel(this))
{
    setTitle(tr("Review and Run"));
    label_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

void ReviewPage::initializePage()
{
    label_->setText(tr("Click run to start multi-run."));
}

} // namespace multi_run_wizard
