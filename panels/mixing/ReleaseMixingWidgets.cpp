/*
 * Provides one mixing panel per release design and picks the one for the stored study type. Each
 * constructor creates the form's widgets, binds any offset boxes, connects the site combo box and
 * then loads the dataset. Loading can call updatePlot, which reads the offset boxes, so it has to
 * come last.
 */
#include "panels/mixing/ReleaseMixingWidgets.h"

#include "studydb/queries/ReleaseGroup.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

namespace {

// editingFinished comes on Enter or loss of focus, so typing does not redraw at each digit. The
// redraw takes the spin box's value, not the stored one.
void bindOffset(QSpinBox* spin, int key, MixingWidget* panel)
{
    SorelSettings::instance()->bindWidget(spin, key);
    QObject::connect(spin, &QSpinBox::editingFinished, panel, &MixingWidget::updatePlot);
}

} // namespace

SingleReleaseMixingWidget::SingleReleaseMixingWidget(sorel::MixingPlot* plot) : MixingWidget(plot)
{
    // These steps cannot move to the MixingWidget constructor: the form does not exist there yet,
    // and updatePlot is still pure virtual.
    setupUi(this);
    setUpForm(plotFrame_, detectionSiteCombo_, doneButton_);
    loadDataset(sorel::currentDatasetId());
}

void SingleReleaseMixingWidget::updatePlot()
{
    drawSite({});
}

PairedReleaseMixingWidget::PairedReleaseMixingWidget(sorel::MixingPlot* plot) : MixingWidget(plot)
{
    setupUi(this);
    bindOffset(r2OffsetSpin_, sorel::R2offsetKey, this);
    setUpForm(plotFrame_, detectionSiteCombo_, doneButton_);
    loadDataset(sorel::currentDatasetId());
}

void PairedReleaseMixingWidget::updatePlot()
{
    drawSite({{sorel::R2Group, r2OffsetSpin_->value()}});
}

TripleReleaseMixingWidget::TripleReleaseMixingWidget(sorel::MixingPlot* plot) : MixingWidget(plot)
{
    setupUi(this);
    bindOffset(r2OffsetSpin_, sorel::R2offsetKey, this);
    bindOffset(r3OffsetSpin_, sorel::R3offsetKey, this);
    setUpForm(plotFrame_, detectionSiteCombo_, doneButton_);
    loadDataset(sorel::currentDatasetId());
}

void TripleReleaseMixingWidget::updatePlot()
{
    drawSite({{sorel::R2Group, r2OffsetSpin_->value()}, {sorel::R3Group, r3OffsetSpin_->value()}});
}

MixingWidget* createMixingWidget(sorel::MixingPlot* plot)
{
    // The design is read once, at creation; a panel does not follow a later change of the study
    // type, which needs a new panel.
    switch (SorelSettings::instance()->value(sorel::StudyTypeKey).toInt()) {
    case sorel::SingleReleaseStudy:
        return new SingleReleaseMixingWidget(plot);
    case sorel::PairedReleaseStudy:
        return new PairedReleaseMixingWidget(plot);
    case sorel::TripleReleaseStudy:
        return new TripleReleaseMixingWidget(plot);
    default:
        return nullptr;
    }
}
