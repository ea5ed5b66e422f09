#pragma once

#include <QSet>

namespace sorel {

// What the navigation rules look at: the study's data state between runs.
struct NavState {
    bool hasDataset = false;          // current_datset is not -1
    int tagLifeDatasets = 0;          // rows of the tag-life list model, 0 when not cached
    bool correctionsDisabled = false; // tag_life_corrections_disabled
    bool single = false;              // the single-release design
    bool oneRelease = false;          // single, with exactly one design release
    bool curvesAssigned = false;      // every used tag-life dataset has a curve chosen
    bool estimatesExist = false;      // tag-life estimates exist
    bool correctionComplete = false;  // the data manager's correction is complete
    bool estimateActive = false;      // is_estimate_active
    bool severalBins = false;         // a release has more than one bin
    bool attributes = false;          // the current dataset has an attribute
};

// Whether the state allows an estimation: a dataset and either a complete tag-life correction
// or corrections disabled. When false, the window also clears is_estimate_active.
bool estimationReady(const NavState& state);

// The navigation items the state enables, from the navigation items the rules decide
// (AttributeGroupingNav, LoadCaptureHistoryNav, AssignTagLifeCurvesNav and the tag-life dataset
// items are not among them). state.estimateActive is read as given: the caller clears it first
// when estimationReady is false.
QSet<int> enabledNavItems(const NavState& state);

// The navigation items the rules decide, enabled or not.
QSet<int> ruledNavItems();

} // namespace sorel
