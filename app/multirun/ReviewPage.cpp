/*
 * Tells the user what a run will cost just before it starts. When the page is initialized, the
 * ticked report kinds are turned into update flags, the flags into the bootstraps they need, and
 * each bootstrap into a line with its iteration count from the settings.
 */
#include "app/multirun/ReviewPage.h"

#include "app/multirun/MultiRunPlan.h"
#include "estimation/jobs/DataMgr.h"
#include "reports/output/OutputSelectionModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace multi_run_wizard {

namespace {

// The iterations of the bootstraps a run for these report kinds goes through, one a line under
// a heading; empty when it goes through none. Without corrections neither bootstrap runs.
QString iterationLines(const QList<int>& reportKinds)
{
    const SorelSettings* settings = SorelSettings::instance();
    if (settings->value(sorel::TagLifeCorrectionsDisabledKey).toBool())
        return QString();
    // requiredUpdateFlags gives a plain int, which QFlag turns back into the flag type so that
    // single stages can be tested. A closed-form report asks for the tag-life bootstrap only, a
    // modeled report for both.
    const sorel::DataMgr::UpdateFlags flags(QFlag(sorel::requiredUpdateFlags(reportKinds)));
    QStringList lines;
    if (flags.testFlag(sorel::DataMgr::EstimationDependencies))
        lines << ReviewPage::tr("Tag Life Bootstrapping: %1")
                     .arg(settings->value(sorel::TagLifeBootstrapIterationsKey).toInt());
    if (flags.testFlag(sorel::DataMgr::VarianceBootstrap))
        lines << ReviewPage::tr("Full Variance Bootstrapping: %1")
                     .arg(settings->value(sorel::FullVarianceBootstrapIterationsKey).toInt());
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("\n\n") +
           ReviewPage::tr("Iterations for each group (Settings > Bootstrapping):") +
           QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

} // namespace

ReviewPage::ReviewPage(sorel::AttributeGroupSelectionTableModel*,
                       sorel::OutputSelectionModel* outputs, QWidget* parent)
    : QWizardPage(parent), outputs_(outputs), label_(new QLabel(this))
{
    setTitle(tr("Review and Run"));
    label_->setWordWrap(true);
    // As plain text, the line breaks put between the iteration lines are kept; rich text would
    // collapse them.
    label_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

void ReviewPage::initializePage()
{
    // Read here and not in the constructor, so that the text follows the ticks made on the earlier
    // page. A null model counts as no reports.
    const QList<int> reports = outputs_ ? outputs_->selectedReports() : QList<int>();
    label_->setText(tr("Click run to start multi-run.") + iterationLines(reports));
}

} // namespace multi_run_wizard
