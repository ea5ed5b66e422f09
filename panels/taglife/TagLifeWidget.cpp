/*
 * Runs the panel where a curve type and a truncation are picked for a tag-life dataset and the fit
 * is shown on three plots. An edit is tried out on the shown TagLifeCurveSet and kept there if it
 * can be fitted; updateWidget then rebuilds that set's curves and refreshes the display. Apply
 * saves the model, and closing restores it from the settings. While the panel is hidden, redraw
 * requests are only noted in flags, which showEvent carries out. Where code sets the curve or
 * truncation control, signals are blocked so that it does not count as a user edit.
 */
#include "panels/taglife/TagLifeWidget.h"

#include "framework/mainwindow/Prompter.h"
#include "panels/plots/TagLifeDataPlot.h"
#include "panels/plots/TagLifeDetsPlot.h"
#include "panels/plots/TagLifeRelsPlot.h"
#include "panels/taglife/TagLifeCurve.h"
#include "panels/taglife/TagLifeCurveSet.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/export/CannotWriteBox.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/TagLifeCurveType.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using namespace sorel;

namespace {

void placePlot(QFrame* frame, QWidget* plot)
{
    // Constructing the layout on the frame installs it there, so addWidget makes the plot a child
    // of the frame.
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(plot);
}

// Keeps the line edit wide enough for a number of four integer digits at the default of its
// precision setting, sized as the line edit sizes itself for its own default text: the row
// would otherwise squeeze it until only a few digits show.
void fitNumberWidth(QLineEdit* edit, int precisionKey)
{
    // A default precision of 3, for example, measures the text 0000.000. The default is used, not
    // the current setting, so a changed precision does not alter this width.
    const int decimals = SorelSettings::instance()->defaultValue(precisionKey).toInt();
    const QString widest = QStringLiteral("0000.") + QString(decimals, QLatin1Char('0'));
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.lineWidth = edit->hasFrame()
                          ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit)
                          : 0;
    frame.state |= QStyle::State_Sunken;
    // Two pixels on either side of the text, as the line edit leaves them.
    const int textWidth = edit->fontMetrics().horizontalAdvance(widest) + 2 * 2 +
                          edit->textMargins().left() + edit->textMargins().right() +
                          edit->contentsMargins().left() + edit->contentsMargins().right();
    const QSize size(textWidth, edit->sizeHint().height());
    edit->setMinimumWidth(
        edit->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, size, edit).width());
}

// Shows the number from its first digit: setText leaves the cursor, and with it the view, at
// the end.
void showNumber(QLineEdit* edit, const QString& number)
{
    edit->setText(number);
    edit->setCursorPosition(0);
}

} // namespace

TagLifeWidget::TagLifeWidget(TagLifeWidgetModel* model, TagLifeDataPlot* dataPlot,
                             TagLifeDetsPlot* bySitePlot, TagLifeRelsPlot* byReleasePlot)
    : model_(model), dataPlot_(dataPlot), bySitePlot_(bySitePlot), byReleasePlot_(byReleasePlot)
{
    setupUi(this);
    placePlot(plotFrame1_, dataPlot_);
    placePlot(plotFrame2_, bySitePlot_);
    placePlot(plotFrame3_, byReleasePlot_);

    SorelSettings* settings = SorelSettings::instance();
    settings->bindWidget(detectionSiteCombo_, TagLifeDetectionSiteKey);
    settings->bindWidget(releaseCombo_, TagLifeReleaseGroupKey);
    settings->bindWidget(sitePlotSymbolsCb_, PlotSymbolsSiteKey);
    settings->bindWidget(releasePlotSymbolsCb_, PlotSymbolsReleaseKey);
    applyButton_->setEnabled(false);
    fitNumberWidth(meanEdit_, PrecisionEstKey);
    fitNumberWidth(seEdit_, PrecisionErrKey);

    // The first dataset and the combo box's model are set before the connects below, so neither
    // step runs the panel's slots while it is still being built.
    setTagLifeDatasetId(TagLifeDatasetsController().firstId());
    tagLifeDatasetComboBox_->setModel(model_);

    // The cast picks the overload without arguments, so a model change also puts the curve combo
    // box back on the set's type.
    connect(model_, &TagLifeWidgetModel::modelChanged, this,
            static_cast<void (TagLifeWidget::*)()>(&TagLifeWidget::updateWidget));
    connect(applyButton_, &QPushButton::clicked, this, &TagLifeWidget::onApplyButtonClicked);
    connect(doneButton_, &QPushButton::clicked, this, &TagLifeWidget::onDoneButtonClicked);
    connect(tagLifeDatasetComboBox_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TagLifeWidget::onTagLifeDatasetSelected);
    connect(tagLifeCurveCombo_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TagLifeWidget::onSelectTagLifeCurve);
    connect(detectionSiteCombo_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TagLifeWidget::onSelectDetectionSite);
    connect(releaseCombo_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TagLifeWidget::onSelectReleaseGroup);
    connect(removeTagsSpinBox_, qOverload<int>(&QSpinBox::valueChanged), this,
            &TagLifeWidget::onRemoveTagsValueChanged);
    // clicked, unlike toggled, is not emitted by setChecked, so changing a box in code does not
    // start a redraw through this connection.
    connect(sitePlotSymbolsCb_, &QCheckBox::clicked, this, &TagLifeWidget::updateSiteCurves);
    connect(releasePlotSymbolsCb_, &QCheckBox::clicked, this, &TagLifeWidget::updateReleaseCurves);
    updateWidget(true);
}

QAbstractButton* TagLifeWidget::doneButton()
{
    return doneButton_;
}

TagLifeCurveSet* TagLifeWidget::shownSet() const
{
    return model_->curveSet(tagLifeDatasetId_);
}

void TagLifeWidget::updateWidget()
{
    updateWidget(true);
}

void TagLifeWidget::updateWidget(bool resetCurveChoice)
{
    // The flags add up: if one hidden request wanted the curve choice reset and a later one did
    // not, the reset still happens on showing.
    if (hidden_) {
        refreshWhenShown_ = true;
        resetChoiceWhenShown_ = resetChoiceWhenShown_ || resetCurveChoice;
        return;
    }
    TagLifeCurveSet* set = shownSet();
    if (set) {
        // Rebuilding deletes the old curve objects and so takes them off their plots, which is why
        // the refresh and attach calls come afterwards. For type 0 buildModelCurves returns false
        // and leaves no fitted curves, and the mean fields then go blank.
        set->buildDataCurves();
        set->buildModelCurves();
    }
    // The site and release names are read at most once per stale mark, and only here, after the
    // hidden check, so a hidden panel does not query them.
    if (listsStale_) {
        refillLists();
        listsStale_ = false;
    }
    if (set) {
        if (resetCurveChoice) {
            // Unblocked, a changed index would call onSelectTagLifeCurve, which calls updateWidget
            // again.
            const QSignalBlocker blocker(tagLifeCurveCombo_);
            tagLifeCurveCombo_->setCurrentIndex(set->curveType());
        }
        const QSignalBlocker blocker(removeTagsSpinBox_);
        const int n = set->failureTimes().size();
        const int t = set->truncation();
        // With six or more times at least five stay in the fit: 20 times allow 0 to 15, and 6
        // allow 0 to 1. Shorter datasets get 0 to n.
        removeTagsSpinBox_->setRange(0, n < 6 ? n : n - 5);
        removeTagsSpinBox_->setValue(t < n ? t : 0);
        dataPlot_->setTitle(set->name() + QStringLiteral(": Data vs Curve"));
    }
    dataPlot_->setTagLifeDatasetId(tagLifeDatasetId_);
    dataPlot_->refresh();
    showMeanTagLife(set);
    bySitePlot_->attachFittedCurve();
    byReleasePlot_->attachFittedCurve();
    applyButton_->setEnabled(model_->isModified());
}

void TagLifeWidget::redrawPlots()
{
    if (hidden_) {
        redrawWhenShown_ = true;
        return;
    }
    // Passing false leaves the curve combo box alone. The two calls after it are needed because
    // updateWidget reaches the titles and background reads of the detection plots only when the
    // lists were stale.
    updateWidget(false);
    updateSiteCurves();
    updateReleaseCurves();
}

void TagLifeWidget::showMeanTagLife(const TagLifeCurveSet* set)
{
    // A null set, a missing curve and a missing function all end in the same blank, disabled
    // fields.
    const TagLifeCurve* curve = set ? set->curveAt(3) : nullptr;
    const SurvivalFunction* function = curve ? curve->survivalFunction() : nullptr;
    meanEdit_->setEnabled(function);
    seEdit_->setEnabled(function);
    if (!function) {
        meanEdit_->clear();
        seEdit_->clear();
        return;
    }
    const SorelSettings* settings = SorelSettings::instance();
    showNumber(meanEdit_, QString::number(function->meanTagLife(), 'f',
                                          settings->value(PrecisionEstKey).toInt()));
    // A function may exist without counting as fitted; its mean is still shown, but the standard
    // error reads NA.
    showNumber(seEdit_, function->isFitted()
                            ? QString::number(function->meanTagLifeStandardError(), 'f',
                                              settings->value(PrecisionErrKey).toInt())
                            : QStringLiteral("NA"));
}

void TagLifeWidget::refillLists()
{
    const bool haveDataset = datasetId_ != -1;
    tabWidget_->setTabEnabled(1, haveDataset);
    tabWidget_->setTabEnabled(2, haveDataset);
    if (!haveDataset)
        return;
    {
        // clear and addItems both move the current index. Blocking them avoids an update for each
        // passing selection; the calls after this block run once, with the final site and release.
        const QSignalBlocker siteBlocker(detectionSiteCombo_);
        const QSignalBlocker releaseBlocker(releaseCombo_);
        detectionSiteCombo_->clear();
        detectionSiteCombo_->addItems(SitesController().siteNames(datasetId_));
        releaseCombo_->clear();
        releaseCombo_->addItems(ReleasesController().releaseNames(datasetId_));
    }
    // An index of -1 means that a list came back empty; neither plot is updated unless there is
    // both a site and a release.
    if (detectionSiteCombo_->currentIndex() >= 0 && releaseCombo_->currentIndex() >= 0) {
        updateSiteCurves();
        updateReleaseCurves();
    }
}

void TagLifeWidget::setDatasetId(int datasetId)
{
    // Only notes the change. The tabs, lists and detection plots follow at the next updateWidget
    // on a visible panel, which the caller has to bring about.
    datasetId_ = datasetId;
    listsStale_ = true;
}

void TagLifeWidget::setTagLifeDatasetId(int tagLifeDatasetId)
{
    if (tagLifeDatasetId == tagLifeDatasetId_)
        return;
    tagLifeDatasetId_ = tagLifeDatasetId;
    SorelSettings::instance()->setValue(CurrentTagLifeKey, tagLifeDatasetId);
    dataPlot_->setTagLifeDatasetId(tagLifeDatasetId);
    bySitePlot_->setTagLifeDatasetId(tagLifeDatasetId);
    byReleasePlot_->setTagLifeDatasetId(tagLifeDatasetId);
    if (const TagLifeCurveSet* set = shownSet()) {
        // Shows the new dataset's own type quietly; unblocked, the slot would take it for a user's
        // choice and run a trial fit.
        const QSignalBlocker blocker(tagLifeCurveCombo_);
        tagLifeCurveCombo_->setCurrentIndex(set->curveType());
    }
}

void TagLifeWidget::onTagLifeDatasetSelected(int row)
{
    // This has to come before the id changes, because shownSet still returns the set being left.
    // Its curves are freed, but its type and truncation stay, so unapplied edits survive switching
    // between datasets.
    if (TagLifeCurveSet* set = shownSet()) {
        set->clearDataCurves();
        set->clearCurves();
    }
    setTagLifeDatasetId(model_->tagLifeDatasetId(row));
    updateWidget(true);
}

void TagLifeWidget::onSelectTagLifeCurve(int type)
{
    TagLifeCurveSet* set = shownSet();
    if (!set)
        return;
    // The combo box index is the curve type itself. After a refusal the set keeps its old type,
    // and updateWidget(true) below puts a visible panel's combo box back on it.
    if (canFit(set, type))
        set->setCurveType(type);
    else
        refuseCurve();
    removeTagsSpinBox_->setEnabled(type != NonParametricCurve);
    applyButton_->setEnabled(model_->isModified());
    updateWidget(true);
}

// A truncation under which the chosen curve cannot be fitted is refused like such a curve:
// accepted, the dataset would silently drop out of the tag-life correction.
void TagLifeWidget::onRemoveTagsValueChanged(int value)
{
    if (TagLifeCurveSet* set = shownSet()) {
        const int previous = set->truncation();
        // The trial fit reads the truncation from the set, so the new value is stored first and
        // taken back on failure. If 2 is kept and 3 refused, the set returns to 2, and
        // updateWidget shows 2 again without signalling another change.
        set->setTruncation(value);
        if (!canFit(set, set->curveType())) {
            set->setTruncation(previous);
            refuseCurve();
        }
    }
    applyButton_->setEnabled(model_->isModified());
    updateWidget(true);
}

bool TagLifeWidget::canFit(const TagLifeCurveSet* set, int type)
{
    if (type == NoCurve)
        return true;
    // The trial curve is freed on return and only its existence counts. An accepted type is
    // therefore fitted once here and three more times when updateWidget builds the curves, all on
    // the calling thread.
    const std::unique_ptr<TagLifeCurve> trial(set->createCurve(type));
    return trial != nullptr;
}

void TagLifeWidget::refuseCurve()
{
    zor::prompter().critical(
        this, tr("Error"),
        tr("This tag life curve cannot be fit properly under this distribution.\n") +
            tr("Try truncating the last tag(s), or try another tag life function."));
}

void TagLifeWidget::onSelectDetectionSite(int)
{
    updateSiteCurves();
}

void TagLifeWidget::onSelectReleaseGroup(int)
{
    updateReleaseCurves();
}

void TagLifeWidget::updateSiteCurves()
{
    const int index = detectionSiteCombo_->currentIndex();
    SitesController sites;
    // The combo box row is used as a position in siteIds, so siteNames has to list the sites in
    // the same order. An empty combo box has index -1 and leaves the plot as it was.
    const QVector<int>& ids = sites.siteIds(datasetId_);
    if (index < 0 || index >= ids.size())
        return;
    const int site = ids.at(index);
    bySitePlot_->setTitle(QStringLiteral("Detections at ") +
                          sites.siteNameMap(datasetId_).value(site));
    bySitePlot_->setTagLifeDatasetId(tagLifeDatasetId_);
    bySitePlot_->setSiteId(site);
    bySitePlot_->refreshInBackground();
}

void TagLifeWidget::updateReleaseCurves()
{
    const int index = releaseCombo_->currentIndex();
    ReleasesController releases;
    // As with the sites, the row is a position in releaseIds, so releaseNames and releaseIds have
    // to agree in order.
    const QVector<int> ids = releases.releaseIds(datasetId_);
    if (index < 0 || index >= ids.size())
        return;
    const int release = ids.at(index);
    byReleasePlot_->setTitle(QStringLiteral("Detections of ") +
                             releases.releaseNameMap(datasetId_).value(release));
    byReleasePlot_->setTagLifeDatasetId(tagLifeDatasetId_);
    byReleasePlot_->setReleaseId(release);
    byReleasePlot_->refreshInBackground();
}

void TagLifeWidget::onApplyButtonClicked()
{
    // The save comes before the signal, so directly connected slots run with the choices already
    // stored.
    model_->saveToSettings();
    applyButton_->setEnabled(false);
    emit curveSelected();
}

void TagLifeWidget::onDoneButtonClicked()
{
    // Closing goes through the sub-window, which reaches closeEvent.
}

void TagLifeWidget::closeEvent(QCloseEvent* event)
{
    // The question appears only when there are unapplied edits, and any answer other than Yes
    // keeps the panel open with those edits intact.
    if (model_->isModified() &&
        zor::prompter().message(this, QMessageBox::Warning, tr("Confirm exit"),
                                tr("You have un-applied changes. Quit anyway?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                                Qt::PlainText) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // Returns the working copy to the applied state, so discarded edits do not reappear when the
    // panel is opened again. It runs without edits too.
    model_->restoreFromSettings();
    // Makes the next visible updateWidget read the site and release names again.
    listsStale_ = true;
    event->accept();
}

void TagLifeWidget::hideEvent(QHideEvent* event)
{
    ZorSubWidget::hideEvent(event);
    hidden_ = true;
    // On a large study a read still going would go on for seconds beside every run, and
    // whoever deletes the panel would wait for its part in progress: it stops, and is made
    // again when the panel is shown.
    const auto stopReading = [this](sorel::TagLifeDetectionsPlot* plot) {
        // A plot whose read has finished keeps its curves and asks for nothing; only a dropped
        // read sets the redraw flag.
        if (plot->detectionCurvesPending()) {
            plot->dropPendingRead();
            redrawWhenShown_ = true;
        }
    };
    stopReading(bySitePlot_);
    stopReading(byReleasePlot_);
}

void TagLifeWidget::showEvent(QShowEvent* event)
{
    ZorSubWidget::showEvent(event);
    // This has to be cleared before the calls below, or they would only note their requests again.
    // Each exchange empties its flag as it reads it, so a request is served once.
    hidden_ = false;
    const bool reset = std::exchange(resetChoiceWhenShown_, false);
    const bool refresh = std::exchange(refreshWhenShown_, false);
    // A redraw includes the refresh, so it is tested first and a refresh noted beside it needs no
    // run of its own.
    if (std::exchange(redrawWhenShown_, false)) {
        updateWidget(reset);
        updateSiteCurves();
        updateReleaseCurves();
    } else if (refresh) {
        updateWidget(reset);
    }
}

SorelPlot* TagLifeWidget::currentPlot() const
{
    // Printing and image export both act on the plot chosen here, so the cases have to follow the
    // order of the tabs in the form.
    switch (tabWidget_->currentIndex()) {
    case 1:
        return bySitePlot_;
    case 2:
        return byReleasePlot_;
    default:
        return dataPlot_;
    }
}

void TagLifeWidget::print(QPrinter* printer)
{
    currentPlot()->print(printer);
}

QString TagLifeWidget::savePlot(const QString& baseName, int width, int height)
{
    QString proposed = baseName + tabWidget_->tabText(tabWidget_->currentIndex());
    // A base name "Run 1" on a tab titled "By Site" is proposed as "Run1BySite"; blanks inside the
    // base name go too.
    proposed.remove(QLatin1Char(' '));
    const QString file = getSaveFileName(PlotImageFile, proposed);
    if (file.isEmpty())
        return QString();
    if (!currentPlot()->exportImage(file, width, height)) {
        sorel::showCannotWrite(this, file);
        return QString();
    }
    return file;
}
