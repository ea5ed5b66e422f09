/*
 * Joins three pages into a wizard whose pages edit shared models directly, so choices take effect
 * in the models before they are stored. Run writes the models and the two settings; any other way
 * out reloads the models from what is stored. The caller reads the output prefix after the wizard
 * is accepted and before it is destroyed.
 */
#include "app/multirun/MultiRunWizard.h"

#include "app/multirun/AttributeGroupSelectionPage.h"
#include "app/multirun/ReportSelectionPage.h"
#include "app/multirun/ReviewPage.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "reports/output/OutputSelectionModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QAbstractButton>
#include <QPixmap>

namespace multi_run_wizard {

MultiRunWizard::MultiRunWizard(sorel::AttributeGroupSelectionTableModel* groups,
                               sorel::AttributesController* attributes,
                               sorel::OutputSelectionModel* outputs)
    : QWizard(nullptr), groups_(groups), outputs_(outputs),
      groupPage_(new AttributeGroupSelectionPage(groups, attributes)),
      reportPage_(new ReportSelectionPage(outputs)), reviewPage_(new ReviewPage(groups, outputs))
{
    setWindowTitle(tr("Multi-Run Wizard"));
    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/images/logo.png")));
    setWizardStyle(QWizard::ModernStyle);
    setButtonText(QWizard::FinishButton, tr("Run"));
    setOption(QWizard::HaveHelpButton, false);
    setOption(QWizard::NoCancelButton, false);
    // The ids are part of the page order: the group page names 1 as its successor. setPage() also
    // hands each page to the wizard, which then deletes it.
    setPage(0, groupPage_);
    setPage(1, reportPage_);
    setPage(2, reviewPage_);
    setStartId(0);
    connect(button(QWizard::FinishButton), &QAbstractButton::clicked, this,
            &MultiRunWizard::onFinishedButtonClicked);
    // Every way out without Run (Cancel, Escape, the close box) brings the stored choices back.
    connect(this, &QDialog::rejected, this, &MultiRunWizard::onCancelButtonClicked);
}

QString MultiRunWizard::outputPrefix() const
{
    return reportPage_->outputPrefix();
}

// Runs on the click of the Finish button, shown as "Run". A null model is skipped, while the
// attribute and the folder are stored regardless; the attribute is -1 when the page shows none.
void MultiRunWizard::onFinishedButtonClicked()
{
    if (groups_)
        groups_->save();
    if (outputs_)
        outputs_->saveSelection();
    SorelSettings* settings = SorelSettings::instance();
    // The groups checked belong to the attribute shown; the next opening starts on it.
    settings->setValue(sorel::SelectedMultiRunAttributeKey, groupPage_->attributeId());
    settings->setValue(sorel::ReportsDirectoryKey, reportPage_->folder());
}

// Needed because the models outlive the wizard: abandoned checks would otherwise still be there at
// the next opening.
void MultiRunWizard::onCancelButtonClicked()
{
    if (groups_)
        groups_->revert();
    if (outputs_)
        outputs_->loadSelection();
}

} // namespace multi_run_wizard
