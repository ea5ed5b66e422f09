// Start-up work of the window and the study design: stored selections checked against the
// study database, recovery and first update, the tag-life warning, design changes.
#include "app/window/SorelWindow.h"

#include "app/dialogs/StudyDesignDialog.h"
#include "app/window/RunController.h"
#include "app/window/StudyDesignName.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/mainwindow/Prompter.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/DatasetAttributesController.h"
#include "studydb/queries/DatasetsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

void SorelWindow::validateSelections()
{
    SorelSettings* settings = SorelSettings::instance();
    int d = sorel::currentDatasetId();
    if (!DatasetsController().exists(d))
        d = -1;
    settings->setValue(sorel::CurrentDatsetKey, d);

    const QList<int> tagLifeIds = TagLifeDatasetsController().names().keys();
    int t = settings->value(sorel::CurrentTagLifeKey).toInt();
    if (!tagLifeIds.contains(t))
        t = tagLifeIds.isEmpty() ? -1 : tagLifeIds.first();
    settings->setValue(sorel::CurrentTagLifeKey, t);

    const QList<int> attributeIds = DatasetAttributesController().attributes(d).keys();
    int a = settings->value(sorel::SelectedAttributeKey).toInt();
    if (!attributeIds.contains(a))
        a = attributeIds.isEmpty() ? -1 : attributeIds.first();
    settings->setValue(sorel::SelectedAttributeKey, a);
}

namespace {

// The stored curve choices and truncations go to the tag-life list model; where none are
// stored, the model's own are stored. Without tag-life data no curve choice is kept.
void applyStoredTagLifeChoices()
{
    SorelSettings* settings = SorelSettings::instance();
    auto* model = sorel::ModelRegistry::get<sorel::TagLifeWidgetModel>(
        sorel::TagLifeWidgetModelKind, sorel::IfMissing::Create);
    if (!model)
        return;
    if (model->rowCount() == 0) {
        settings->remove(sorel::TagLifeCurveKey);
    } else {
        const QVariantMap curves = settings->value(sorel::TagLifeCurveKey).toMap();
        if (!curves.isEmpty())
            model->setCurveTypes(curves);
        else
            settings->setValue(sorel::TagLifeCurveKey, model->curveTypes());
    }
    const QVariantMap truncations = settings->value(sorel::TagLifeTruncationKey).toMap();
    if (!truncations.isEmpty()) {
        model->setTruncations(truncations);
    } else {
        const QVariantMap current = model->truncations();
        if (!current.isEmpty())
            settings->setValue(sorel::TagLifeTruncationKey, current);
    }
}

} // namespace

void SorelWindow::initialize()
{
    SorelSettings* settings = SorelSettings::instance();
    // The study is kept consistent by its transactions; an unclean exit clears the data as the
    // program always has, and only the close handling ever writes the flag.
    if (!settings->value(sorel::CleanExitKey).toBool())
        reset(false);
    applyStoredTagLifeChoices();
    setCurrentDataset();
    assignDefaultTagLifeDataset(false);
    updateData(sorel::DataMgr::DatasetAndEstimationDependencies, false);
}

void SorelWindow::showTagLifeWarning()
{
    zor::prompter().message(this, QMessageBox::Warning, QStringLiteral("Sorel"),
                            QStringLiteral("Tag Life Corrections are currently disabled.\n") +
                                QStringLiteral("To change, go to \"Edit\" menu, select "
                                               "\"Settings\" and the \"Advanced\" tab."),
                            QMessageBox::Ok, QMessageBox::Ok, Qt::PlainText);
}

void SorelWindow::setStudyDesign(int design)
{
    if (runControl_->defer(sorel::RunAction::Reset, [this, design] { setStudyDesign(design); }))
        return;
    SorelSettings* settings = SorelSettings::instance();
    const int old = settings->value(sorel::StudyTypeKey).toInt();
    if (design != old) {
        // The reset writes the new design back; a study whose reset was refused keeps its data,
        // and the design they were loaded for.
        if (resetToDesign(false, design)) {
            // Reports are built for a design; those created for export are dropped with it.
            resetReports();
        } else {
            design = old;
        }
    }
    if (design == sorel::TripleReleaseStudy)
        settings->setValue(sorel::UsingVirtualReleaseKey, true);
    design_ = design;

    QLinearGradient gradient(QPointF(0, 0), QPointF(0, 800));
    const QColor top = studyDesignColor(design);
    if (top.isValid()) {
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, QColor(255, 255, 255));
    } else {
        gradient.setStops({});
    }
    mdiArea()->setBackground(QBrush(gradient));
    setWindowTitle(programName_ + QStringLiteral(": ") + studyDesignName(design));
}

void SorelWindow::showStudyDesignWidget()
{
    if (!subWindow(StudyDesignWindow)) {
        auto* dialog = new StudyDesignDialog();
        QMdiSubWindow* sub = createSubWindow(StudyDesignWindow, dialog);
        sub->setWindowIcon(QIcon(QStringLiteral(":/images/sorel.png")));
        connect(dialog->cancelButton(), &QPushButton::clicked, sub, &QWidget::close);
        connect(dialog->okButton(), &QPushButton::clicked, sub, &QWidget::close);
        // Queued: a design change removes this sub-window, which must not happen while its
        // button is still emitting.
        connect(dialog->okButton(), &QPushButton::clicked, this,
                &SorelWindow::onStudyDesignDialogAccepted, Qt::QueuedConnection);
    }
    if (auto* dialog = qobject_cast<StudyDesignDialog*>(subWindowWidget(StudyDesignWindow)))
        dialog->setDesign(SorelSettings::instance()->value(sorel::StudyTypeKey).toInt());
    showSubWindow(StudyDesignWindow);
}

void SorelWindow::onStudyDesignDialogAccepted()
{
    auto* dialog = qobject_cast<StudyDesignDialog*>(subWindowWidget(StudyDesignWindow));
    if (!dialog)
        return;
    const int d = dialog->selectedDesign();
    if (d == design_)
        return;
    if (ask(QStringLiteral("Changing the study type will delete all exisiting datasets and "
                           "results. Continue?")) == QMessageBox::Ok)
        setStudyDesign(d);
}
