/*
 * Builds the tree of reports and plots that fit the current study, keeps it in step with the
 * settings and lists what the user ticked. The constructor takes a snapshot of the design and
 * flags, buildTree() turns that snapshot into groups and leaves, and update() compares it with the
 * present settings and rebuilds on a difference. The two subclasses differ in their settings key
 * and in the conditions that enable each group. Ticks are stored by leaf position alone, so a
 * stored text fits only the tree shape it was saved from.
 */
#include "reports/output/OutputSelectionModel.h"

#include "framework/mainwindow/Prompter.h"
#include "reports/output/OutputSelectionItem.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "studydb/settings/TagLifeCurveType.h"

namespace sorel {

namespace {

// createItem() reads these back by position, the type first and then the id; a group passes an
// empty list instead.
QList<QVariant> leaf(int type, int id)
{
    return {type, id};
}

} // namespace

// Members are initialised in the order of their declaration: settings_ and datasetId_ must stay
// declared before the members whose initialisers read them.
OutputSelectionModel::OutputSelectionModel(int settingsKey)
    : settings_(SorelSettings::instance()), settingsKey_(settingsKey),
      datasetId_(currentDatasetId()), studyType_(settings_->value(StudyTypeKey).toInt()),
      severalBinsPerRelease_(BinsController().hasSeveralBinsPerRelease(datasetId_)),
      correctionsDisabled_(settings_->value(TagLifeCorrectionsDisabledKey).toBool())
{
}

void OutputSelectionModel::init()
{
    // The tree comes first because updateAvailability() uses the group pointers that buildTree()
    // sets. That method is pure virtual in this class, so init() is called from the subclasses'
    // constructors and not from this one.
    buildTree();
    updateAvailability();
}

CheckableTreeItem* OutputSelectionModel::createItem(CheckableTreeItem* parent, int row,
                                                    const QString& text,
                                                    const QList<QVariant>& data)
{
    if (data.size() < 2)
        return new OutputSelectionItem(this, row, text, parent);
    return new OutputSelectionItem(this, row, text, data[0].toInt(), data[1].toInt(), parent);
}

void OutputSelectionModel::buildTree()
{
    auto* root = new OutputSelectionItem(this, 0, QString(), nullptr);
    setRoot(root);
    // setRoot() has just deleted the items these pointers named, and not every design creates them
    // again. The other two groups are assigned in every build.
    mixingPlotItem_ = tagLifeCurveGroup_ = tagLifeCorrectionGroup_ = nullptr;

    const bool single = studyType_ == SingleReleaseStudy;
    // The closed form estimates are offered only when no release has several bins.
    const bool closedForm = !severalBinsPerRelease_;
    auto group = [root](const char* text) {
        return static_cast<OutputSelectionItem*>(
            root->appendChild(QString::fromLatin1(text), QList<QVariant>()));
    };
    auto add = [](OutputSelectionItem* to, const char* text, int type, int id) {
        return static_cast<OutputSelectionItem*>(
            to->appendChild(QString::fromLatin1(text), leaf(type, id)));
    };

    captureHistoryGroup_ = group("Output capture history data dependencies");
    add(captureHistoryGroup_, "Capture Histories", ReportOutput, CaptHistReportKind);
    add(captureHistoryGroup_, "CJS Estimates", ReportOutput, CjsReportKind);
    if (single)
        add(captureHistoryGroup_, "CJS Cumulative Survival Estimates", ReportOutput,
            CjsCumReportKind);
    // With corrections disabled the closed form leaves belong here; otherwise they go under the
    // tag life correction group, so a tree holds them at most once.
    if (correctionsDisabled_ && closedForm) {
        add(captureHistoryGroup_, "Closed Form Parameter Estimates", ReportOutput,
            ClosedFormReportKind);
        if (single)
            add(captureHistoryGroup_, "Cumulative Closed Form Survival Estimates", ReportOutput,
                ClosedFormCumReportKind);
    }
    if (studyType_ == PairedReleaseStudy || studyType_ == TripleReleaseStudy)
        mixingPlotItem_ = add(captureHistoryGroup_, "Mixing Plot", PlotOutput, MixingPlotKind);

    if (!correctionsDisabled_) {
        tagLifeCurveGroup_ = group("Output tag life curve dependencies");
        add(tagLifeCurveGroup_, "Tag Life Curve vs Tag Life Data", PlotOutput,
            TagLifeDataPlotKind);
        add(tagLifeCurveGroup_, "Tag Life Curve vs Detection Sites", PlotOutput,
            TagLifeByDetPlotKind);
        add(tagLifeCurveGroup_, "Tag Life Curve vs Release Group", PlotOutput,
            TagLifeByRelPlotKind);

        tagLifeCorrectionGroup_ = group("Output tag life correction estimate dependencies");
        add(tagLifeCorrectionGroup_, "Tag Life Correction Estimates", ReportOutput,
            TagLifeReportKind);
        if (closedForm) {
            add(tagLifeCorrectionGroup_, "Closed Form Parameter Estimates", ReportOutput,
                ClosedFormReportKind);
            if (single)
                add(tagLifeCorrectionGroup_, "Cumulative Closed Form Survival Estimates",
                    ReportOutput, ClosedFormCumReportKind);
        }
    }

    modeledGroup_ = group("Output modeled estimate dependencies");
    add(modeledGroup_, "Modeled Parameter Estimates", ReportOutput, ModeledReportKind);
    if (single)
        add(modeledGroup_, "Cumulative Modeled Survival Estimates", ReportOutput,
            ModeledCumReportKind);
}

void OutputSelectionModel::update()
{
    const int dataset = currentDatasetId();
    const int studyType = settings_->value(StudyTypeKey).toInt();
    const bool severalBins = BinsController().hasSeveralBinsPerRelease(dataset);
    const bool disabled = settings_->value(TagLifeCorrectionsDisabledKey).toBool();

    // The snapshot decides the tree's shape, so a difference in it calls for a rebuild. While the
    // model has not yet held a dataset (id -1), every call rebuilds.
    if (studyType != studyType_ || severalBins != severalBinsPerRelease_ ||
        disabled != correctionsDisabled_ || datasetId_ == -1) {
        // buildTree() reads these members, so they take the new values first.
        studyType_ = studyType;
        severalBinsPerRelease_ = severalBins;
        correctionsDisabled_ = disabled;
        // Old ticks would land on other leaves. A single-release study with one bin per release
        // has 11 leaves, a text of 22 characters, with corrections enabled, but 7 leaves and 14
        // characters with them disabled.
        settings_->setValue(settingsKey_, QString());
        // Views keep pointers into the tree: rebuild it inside a reset.
        beginResetModel();
        buildTree();
        endResetModel();
    }
    if (dataset != datasetId_) {
        // Stored before the signal, so that a slot asking for datasetId() gets the new one.
        datasetId_ = dataset;
        emit datasetChanged();
    }
    // Needed after a rebuild as well, because new items start out enabled.
    updateAvailability();
}

void OutputSelectionModel::saveSelection()
{
    // Ticks are kept only when the settings already hold this key.
    if (settings_->hasKey(settingsKey_))
        settings_->setValue(settingsKey_, selectionString());
}

void OutputSelectionModel::loadSelection()
{
    const QString stored = settings_->value(settingsKey_).toString();
    // An empty text, as update() leaves after a rebuild, would untick every leaf if it were
    // applied.
    if (!stored.isEmpty())
        applySelectionString(stored);
}

QList<int> OutputSelectionModel::collect(bool plots) const
{
    QList<int> out;
    auto from = [&out, plots](const OutputSelectionItem* group) {
        // The tag life groups are null in a tree built with corrections disabled.
        if (!group)
            return;
        if (plots)
            group->collectPlots(out);
        else
            group->collectReports(out);
    };
    from(captureHistoryGroup_);
    // The setting is read afresh instead of from the snapshot, which can lag behind it until the
    // next update().
    if (!settings_->value(TagLifeCorrectionsDisabledKey).toBool()) {
        from(tagLifeCurveGroup_);
        from(tagLifeCorrectionGroup_);
    }
    from(modeledGroup_);
    return out;
}

QList<int> OutputSelectionModel::selectedReports() const
{
    return collect(false);
}

QList<int> OutputSelectionModel::selectedPlots() const
{
    return collect(true);
}

void OutputSelectionModel::itemChanged(CheckableTreeItem* first, CheckableTreeItem* last)
{
    if (mixingPlotItem_ && first && last) {
        const bool mixingTicked = mixingPlotItem_->checkState() == Qt::Checked;
        // A range means that all children of one parent were set together, by a click on their
        // group or by loading a stored selection. It includes the mixing plot when the parent is
        // the same. The plot's group has at least two other leaves, so such a range never shrinks
        // to a single item.
        if (first != last) {
            if (mixingTicked && first->parent() == mixingPlotItem_->parent())
                checkMixingOffsets();
        } else if (first == mixingPlotItem_ && mixingTicked) {
            checkMixingOffsets();
        }
    }
    CheckableTreeModel::itemChanged(first, last);
}

void OutputSelectionModel::checkMixingOffsets()
{
    if (settings_->value(R2offsetKey).toDouble() > 0)
        return;
    if (settings_->value(StudyTypeKey).toInt() == TripleReleaseStudy &&
        settings_->value(R3offsetKey).toDouble() >= 1)
        return;
    zor::prompter().warning(
        nullptr, QStringLiteral("Mixing plot offsets are zero"),
        QStringLiteral("Make sure you have set the offsets in the \"View Mixing\" dialog before "
                       "continuing"));
}

bool OutputSelectionModel::everyTagLifeCurveChosen()
{
    const QVariantMap curves = SorelSettings::instance()->value(TagLifeCurveKey).toMap();
    // Without this test an empty map would pass the loop below and count as fully chosen.
    if (curves.isEmpty())
        return false;
    for (const QVariant& curve : curves)
        if (curve.toInt() == NoCurve)
            return false;
    return true;
}

OutputSelectionModelSingle::OutputSelectionModelSingle()
    : OutputSelectionModel(SelectedOutputSingleKey)
{
    // Called here because virtual calls reach this class's updateAvailability() only once the base
    // constructor has finished.
    init();
}

void OutputSelectionModelSingle::updateAvailability()
{
    SorelSettings* settings = SorelSettings::instance();
    captureHistoryGroup_->setEnabled(currentDatasetId() >= 0);
    if (!settings->value(TagLifeCorrectionsDisabledKey).toBool()) {
        // These two groups exist only if corrections were enabled when the tree was built; the
        // capture history and modeled groups are always there.
        if (tagLifeCurveGroup_)
            tagLifeCurveGroup_->setEnabled(everyTagLifeCurveChosen());
        if (tagLifeCorrectionGroup_)
            tagLifeCorrectionGroup_->setEnabled(TagLifeDatasetsController().estimatesExist());
    }
    modeledGroup_->setEnabled(settings->value(IsEstimateActiveKey).toBool());
}

OutputSelectionModelMulti::OutputSelectionModelMulti()
    : OutputSelectionModel(SelectedOutputMultiKey)
{
    init();
}

void OutputSelectionModelMulti::updateAvailability()
{
    captureHistoryGroup_->setEnabled(currentDatasetId() >= 0);
    // One condition serves three groups: a single curve set to NoCurve disables both tag life
    // groups and the modeled group. Unlike the single selection, this one does not ask whether
    // estimates exist.
    const bool curves = everyTagLifeCurveChosen();
    if (tagLifeCurveGroup_)
        tagLifeCurveGroup_->setEnabled(curves);
    if (tagLifeCorrectionGroup_)
        tagLifeCorrectionGroup_->setEnabled(curves);
    modeledGroup_->setEnabled(curves);
}

void registerOutputSelectionModels()
{
    // Each creator ignores its arguments and returns a new model with its tree built and
    // availability set, but with nothing ticked; stored ticks come back only through
    // loadSelection().
    ModelRegistry::registerCreator(OutputSelectionMultiModelKind, [](int, bool) {
        return new OutputSelectionModelMulti;
    });
    ModelRegistry::registerCreator(OutputSelectionSingleModelKind, [](int, bool) {
        return new OutputSelectionModelSingle;
    });
}

} // namespace sorel
