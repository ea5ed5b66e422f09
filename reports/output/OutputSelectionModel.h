#pragma once

#include "reports/output/CheckableTreeModel.h"

namespace zor {
class ZorSettings;
}

namespace sorel {

class OutputSelectionItem;

// The tree of exportable reports and plots, grouped by what they depend on. Which leaves exist
// follows the study design, the corrections switch and whether a release has several bins;
// which groups can be used follows what has been computed (updateAvailability). The ticks are
// stored as one selection text under the model's settings key. GUI thread only.
class OutputSelectionModel : public CheckableTreeModel {
    Q_OBJECT

public:
    // Reads the dataset, design, several-bins flag and corrections switch; builds no tree.
    explicit OutputSelectionModel(int settingsKey);

    // Builds the tree, then sets availability.
    void init();
    // Deletes the tree and builds the one of the stored design and flags, all leaves unticked.
    void buildTree();
    CheckableTreeItem* createItem(CheckableTreeItem* parent, int row, const QString& text,
                                  const QList<QVariant>& data) override;

    // After a data change: rebuilds the tree (forgetting the stored ticks) when the design or a
    // flag changed or no dataset was ever seen, announces a new dataset, refreshes
    // availability.
    void update();
    void saveSelection();
    void loadSelection();

    // Ticked leaves of enabled groups, in tree order; the tag-life groups only while
    // corrections are enabled.
    QList<int> selectedReports() const;
    QList<int> selectedPlots() const;

    // Warns once per tick of the mixing plot when its release offsets are zero.
    void itemChanged(CheckableTreeItem* first, CheckableTreeItem* last) override;
    void checkMixingOffsets();

    virtual void updateAvailability() = 0;

    int datasetId() const { return datasetId_; }

signals:
    void datasetChanged();

protected:
    // Whether the tag_life_curve map has an entry and none of them is "none".
    static bool everyTagLifeCurveChosen();

    OutputSelectionItem* captureHistoryGroup_ = nullptr;
    OutputSelectionItem* tagLifeCurveGroup_ = nullptr;
    OutputSelectionItem* tagLifeCorrectionGroup_ = nullptr;
    OutputSelectionItem* modeledGroup_ = nullptr;
    OutputSelectionItem* mixingPlotItem_ = nullptr;

private:
    QList<int> collect(bool plots) const;

    zor::ZorSettings* settings_;
    int settingsKey_;
    int datasetId_;
    int studyType_;
    bool severalBinsPerRelease_;
    bool correctionsDisabled_;
};

// The report generator's selection (OutputSelectionSingleModelKind, key selected_output_single).
class OutputSelectionModelSingle : public OutputSelectionModel {
    Q_OBJECT

public:
    OutputSelectionModelSingle();
    void updateAvailability() override;
};

// The multi-run mode's selection (OutputSelectionMultiModelKind, key selected_output_multi).
class OutputSelectionModelMulti : public OutputSelectionModel {
    Q_OBJECT

public:
    OutputSelectionModelMulti();
    void updateAvailability() override;
};

// Registers OutputSelectionMultiModelKind and OutputSelectionSingleModelKind with the model
// registry.
void registerOutputSelectionModels();

} // namespace sorel
