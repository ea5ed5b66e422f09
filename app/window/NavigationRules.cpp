#include "app/window/NavigationRules.h"

namespace sorel {

bool estimationReady(const NavState& s)
{
    return s.hasDataset && ((s.tagLifeDatasets > 0 && s.estimatesExist && s.correctionComplete) ||
                            s.correctionsDisabled);
}

QSet<int> enabledNavItems(const NavState& s)
{
    const bool ready = estimationReady(s);
    const bool tagLife = !s.correctionsDisabled;
    const int T = s.tagLifeDatasets;
    QSet<int> on{13, 0, 4, 1, 17, 16, 29};
    auto enable = [&on](bool condition, std::initializer_list<int> ids) {
        if (condition)
            for (int id : ids)
                on.insert(id);
    };
    enable(s.hasDataset, {24, 37, 40, 7, 9, 11});
    enable(s.attributes, {3});
    enable(tagLife, {42, 25});
    enable(T > 0 && tagLife, {44});
    enable(s.hasDataset && T >= 2 && tagLife, {43});
    enable(s.hasDataset && T > 0 && s.curvesAssigned && tagLife, {5});
    enable(s.estimatesExist && tagLife, {12});
    enable(s.hasDataset && !s.single, {26});
    enable(s.hasDataset && s.single, {10, 8});
    enable(ready && !s.severalBins, {35});
    enable(s.single && ready && !s.severalBins, {36});
    enable(ready, {14});
    enable(ready && !s.oneRelease, {22});
    enable(s.estimateActive && tagLife, {18});
    enable(s.estimateActive, {33});
    enable(s.single && s.estimateActive, {34, 28});
    enable(s.attributes && tagLife, {30, 15});
    return on;
}

QSet<int> ruledNavItems()
{
    return {13, 0, 4, 1,  17, 16, 29, 24, 3,  42, 25, 44, 43, 5,  12, 26, 37,
            40, 7, 9, 11, 10, 8,  35, 36, 14, 22, 18, 33, 34, 28, 30, 15};
}

} // namespace sorel
