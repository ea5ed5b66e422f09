#pragma once

#include "framework/mainwindow/ZorSubWidget.h"
#include "ui_TagLifeWidget.h"

namespace sorel {
class SorelPlot;
class TagLifeCurveSet;
class TagLifeDataPlot;
class TagLifeDetsPlot;
class TagLifeRelsPlot;
class TagLifeWidgetModel;
} // namespace sorel

// The "Fit Tag Life Curves" panel: for each tag-life dataset the user chooses a curve type and
// how many last failure times to truncate, sees the fit against the data and against the
// detections of the current dataset, and applies the choices (curveSelected()). Edits live in
// the list model's working copy until Apply.
class TagLifeWidget : public zor::ZorSubWidget, private Ui_TagLifeWidget {
    Q_OBJECT

public:
    // The plots are placed in the panel's frames and die with it.
    TagLifeWidget(sorel::TagLifeWidgetModel* model, sorel::TagLifeDataPlot* dataPlot,
                  sorel::TagLifeDetsPlot* bySitePlot, sorel::TagLifeRelsPlot* byReleasePlot);

    QAbstractButton* doneButton() override;
    void print(QPrinter* printer) override;
    // Proposes the base name and the current tab's title without blanks; empty when cancelled or
    // when the image could not be written: then a critical box names the file.
    QString savePlot(const QString& baseName, int width, int height) override;

    int tagLifeDatasetId() const { return tagLifeDatasetId_; }
    // The form's widgets, for the window and tests.
    const Ui_TagLifeWidget& form() const { return *this; }

signals:
    void curveSelected();

public slots:
    // Rebuilds the shown set's curves and redraws; resetCurveChoice puts the curve combo box
    // back on the set's type. A panel hidden since it was shown does this when shown again.
    // The detection plots read their curves in the background.
    void updateWidget(bool resetCurveChoice);
    void updateWidget() override;
    // Draws the panel's own selection again on all three plots: the shown set's curves
    // rebuilt, its dataset, the chosen site and release, their titles, fitted curves and
    // legends (an export draws its images on the same plots and clears the sets' curves). A
    // hidden panel does this when shown again.
    void redrawPlots();
    void setDatasetId(int datasetId);
    void setTagLifeDatasetId(int tagLifeDatasetId);
    void onTagLifeDatasetSelected(int row);
    void onSelectTagLifeCurve(int type);
    void onRemoveTagsValueChanged(int value);
    void onSelectDetectionSite(int index);
    void onSelectReleaseGroup(int index);
    void updateSiteCurves();
    void updateReleaseCurves();
    void onApplyButtonClicked();
    void onDoneButtonClicked();

protected:
    // Asks before unapplied edits are discarded.
    void closeEvent(QCloseEvent* event) override;
    // A closed panel stops the reads still going and reads nothing from the study database
    // until it is shown again.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A trial fit of the type under the set's truncation; type 0 (none) always fits.
    static bool canFit(const sorel::TagLifeCurveSet* set, int type);
    // The refused-curve box.
    void refuseCurve();
    sorel::TagLifeCurveSet* shownSet() const;
    void refillLists();
    void showMeanTagLife(const sorel::TagLifeCurveSet* set);
    sorel::SorelPlot* currentPlot() const;

    sorel::TagLifeWidgetModel* model_;
    bool listsStale_ = true;
    bool hidden_ = false;
    // What was asked for while hidden.
    bool refreshWhenShown_ = false;
    bool redrawWhenShown_ = false;
    bool resetChoiceWhenShown_ = false;
    int datasetId_ = -1;
    int tagLifeDatasetId_ = -1;
    sorel::TagLifeDataPlot* dataPlot_;
    sorel::TagLifeDetsPlot* bySitePlot_;
    sorel::TagLifeRelsPlot* byReleasePlot_;
};
