#include "app/window/NavigationRules.h"

#include <gtest/gtest.h>

#include <algorithm>

using sorel::NavState;

namespace {

QList<int> sorted(const QSet<int>& ids)
{
    QList<int> list = ids.values();
    std::sort(list.begin(), list.end());
    return list;
}

struct Case {
    const char* name;
    NavState state;
    QList<int> enabled;
};

NavState with(std::initializer_list<bool NavState::*> on, int tagLife = 0)
{
    NavState s;
    for (bool NavState::*flag : on)
        s.*flag = true;
    s.tagLifeDatasets = tagLife;
    return s;
}

} // namespace

// Each row: a data state and exactly the ruled items it enables (2, 23, 41 are not ruled).
TEST(NavigationRules, EnabledItemsFollowTheDataState)
{
    const QList<int> always{0, 1, 4, 13, 16, 17, 29};
    auto plus = [&always](QList<int> extra) {
        QList<int> ids = always + extra;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const Case cases[] = {
        {"no data", NavState{}, plus({25, 42})},
        {"no data, corrections disabled", with({&NavState::correctionsDisabled}), plus({})},
        {"paired dataset, no tag life", with({&NavState::hasDataset}),
         plus({7, 9, 11, 24, 25, 26, 37, 40, 42})},
        {"single dataset", with({&NavState::hasDataset, &NavState::single}),
         plus({7, 8, 9, 10, 11, 24, 25, 37, 40, 42})},
        {"dataset, corrections disabled: compute without tag-life data",
         with({&NavState::hasDataset, &NavState::correctionsDisabled}),
         plus({7, 9, 11, 14, 22, 24, 26, 35, 37, 40})},
        {"disabled, several bins keep closed form report off",
         with({&NavState::hasDataset, &NavState::correctionsDisabled, &NavState::severalBins}),
         plus({7, 9, 11, 14, 22, 24, 26, 37, 40})},
        {"one tag-life dataset, curves assigned, no estimates",
         with({&NavState::hasDataset, &NavState::curvesAssigned}, 1),
         plus({5, 7, 9, 11, 24, 25, 26, 37, 40, 42, 44})},
        {"two tag-life datasets map to lots", with({&NavState::hasDataset}, 2),
         plus({7, 9, 11, 24, 25, 26, 37, 40, 42, 43, 44})},
        {"correction ready and estimated, single with one release",
         with({&NavState::hasDataset, &NavState::single, &NavState::oneRelease,
               &NavState::curvesAssigned, &NavState::estimatesExist, &NavState::correctionComplete,
               &NavState::estimateActive},
              1),
         plus({5, 7, 8, 9, 10, 11, 12, 14, 18, 24, 25, 28, 33, 34, 35, 36, 37, 40, 42, 44})},
        {"estimates exist but correction incomplete",
         with({&NavState::hasDataset, &NavState::estimatesExist}, 1),
         plus({7, 9, 11, 12, 24, 25, 26, 37, 40, 42, 44})},
        {"attributes enable selection and multi-run",
         with({&NavState::hasDataset, &NavState::attributes}),
         plus({3, 7, 9, 11, 15, 24, 25, 26, 30, 37, 40, 42})},
        {"attributes with corrections disabled: no multi-run",
         with({&NavState::hasDataset, &NavState::attributes, &NavState::correctionsDisabled}),
         plus({3, 7, 9, 11, 14, 22, 24, 26, 35, 37, 40})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.enabled, sorted(sorel::enabledNavItems(c.state))) << c.name;
}

TEST(NavigationRules, EveryEnabledItemIsRuled)
{
    NavState all = with({&NavState::hasDataset, &NavState::single, &NavState::curvesAssigned,
                         &NavState::estimatesExist, &NavState::correctionComplete,
                         &NavState::estimateActive, &NavState::attributes},
                        3);
    const QSet<int> ruled = sorel::ruledNavItems();
    for (int id : sorel::enabledNavItems(all))
        EXPECT_TRUE(ruled.contains(id)) << id;
    EXPECT_FALSE(ruled.contains(2));
    EXPECT_FALSE(ruled.contains(23));
    EXPECT_FALSE(ruled.contains(41));
}

TEST(NavigationRules, ReadinessNeedsADatasetAndACompleteCorrectionOrNoCorrections)
{
    EXPECT_FALSE(sorel::estimationReady(with({&NavState::correctionsDisabled})));
    EXPECT_TRUE(
        sorel::estimationReady(with({&NavState::hasDataset, &NavState::correctionsDisabled})));
    EXPECT_FALSE(sorel::estimationReady(
        with({&NavState::hasDataset, &NavState::estimatesExist, &NavState::correctionComplete})));
    EXPECT_TRUE(sorel::estimationReady(with(
        {&NavState::hasDataset, &NavState::estimatesExist, &NavState::correctionComplete}, 1)));
}
