/*
 * Holds what the mixing panels share: site choice, drawing, printing and image export. A new site
 * in the combo box calls the design's updatePlot, which passes its offsets to drawSite; there the
 * plot gets title, site and offsets before its background refresh starts. setUpForm must run
 * before loadDataset, which uses the combo box stored there. The plot may be null.
 */
#include "panels/mixing/MixingWidget.h"

#include "panels/plots/MixingPlot.h"
#include "reports/export/CannotWriteBox.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/CurrentDataset.h"

#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

MixingWidget::MixingWidget(sorel::MixingPlot* plot) : plot_(plot)
{
}

void MixingWidget::setUpForm(QFrame* plotFrame, QComboBox* siteCombo, QPushButton* done)
{
    siteCombo_ = siteCombo;
    done_ = done;
    auto* layout = new QVBoxLayout(plotFrame);
    if (plot_)
        layout->addWidget(plot_);
    connect(siteCombo_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MixingWidget::updatePlot);
}

QAbstractButton* MixingWidget::doneButton()
{
    return done_;
}

void MixingWidget::loadDataset(int datasetId)
{
    // Clearing sets the index to -1, for which drawSite draws nothing; the first name added then
    // makes it 0.
    siteCombo_->clear();
    siteCombo_->addItems(SitesController().siteNames(datasetId));
}

void MixingWidget::updateWidget()
{
    if (plot_)
        updatePlot();
}

void MixingWidget::print(QPrinter* printer)
{
    if (plot_)
        plot_->print(printer);
}

QString MixingWidget::savePlot(const QString& baseName, int width, int height)
{
    if (!plot_)
        return QString();
    const QString file = getSaveFileName(PlotImageFile, baseName);
    if (file.isEmpty())
        return QString();
    if (!plot_->exportImage(file, width, height)) {
        sorel::showCannotWrite(this, file);
        return QString();
    }
    return file;
}

void MixingWidget::drawSite(const QMap<int, int>& offsets)
{
    if (!plot_)
        return;
    if (hidden_) {
        // Only the need to draw is kept, not the offsets: showEvent calls updatePlot, which reads
        // them afresh. Many requests while hidden thus end in one redraw.
        drawWhenShown_ = true;
        return;
    }
    const int dataset = sorel::currentDatasetId();
    SitesController sites;
    const QVector<int>& ids = sites.siteIds(dataset);
    // The combo box position picks the id, so siteIds and siteNames must list the sites in the
    // same order.
    const int index = siteCombo_->currentIndex();
    if (index < 0 || index >= ids.size())
        return;
    plot_->setTitle(QStringLiteral("Mixing at ") + siteCombo_->currentText());
    plot_->setSiteId(ids.at(index));
    plot_->setOffsets(offsets);
    plot_->refreshInBackground();
}

void MixingWidget::hideEvent(QHideEvent* event)
{
    ZorSubWidget::hideEvent(event);
    hidden_ = true;
}

void MixingWidget::showEvent(QShowEvent* event)
{
    ZorSubWidget::showEvent(event);
    // Cleared before updatePlot, or drawSite would put the drawing off again.
    hidden_ = false;
    if (std::exchange(drawWhenShown_, false))
        updatePlot();
}
