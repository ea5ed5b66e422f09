// The update flags a multi-run asks for and the names of its groups.
#include "app/multirun/MultiRunPlan.h"

#include "estimation/jobs/DataMgr.h"
#include "reports/registry/OutputKinds.h"

#include <gtest/gtest.h>

using namespace sorel;

namespace {

struct FlagsCase {
    QList<int> kinds;
    int flags;
};

TEST(MultiRunPlan, RequiredUpdateFlags)
{
    constexpr int statistics = DataMgr::DatasetDependencies;
    constexpr int correction = DataMgr::DatasetAndCorrectionStages;
    constexpr int modeled = correction | DataMgr::ModeledEstimation | DataMgr::VarianceBootstrap;
    const FlagsCase cases[] = {
        {{}, statistics},
        {{CaptHistReportKind, CjsReportKind, CjsCumReportKind, CjsCovarReportKind,
          DatasetReportKind, TagLifeDataReportKind},
         statistics},
        {{ClosedFormReportKind}, correction},
        {{ClosedFormCumReportKind}, correction},
        {{TagLifeReportKind}, correction},
        {{ModeledCovarReportKind}, modeled},
        {{ModeledCumReportKind}, modeled},
        {{ModeledReportKind}, modeled},
        {{CjsReportKind, TagLifeReportKind, ModeledCumReportKind}, modeled},
        {{ModeledReportKind, ClosedFormReportKind}, modeled},
        // Plot kinds are not report kinds and add nothing; an unknown kind neither.
        {{99, -1}, statistics},
    };
    for (const FlagsCase& c : cases) {
        QStringList kinds;
        for (int kind : c.kinds)
            kinds << QString::number(kind);
        EXPECT_EQ(c.flags, requiredUpdateFlags(c.kinds)) << kinds.join(',').toStdString();
    }
}

TEST(MultiRunPlan, GroupNames)
{
    const QMap<int, QString> names{{3, QStringLiteral("Wild")},
                                   {4, QStringLiteral("Hatchery/Net")}};
    EXPECT_EQ(QStringLiteral("Pooled"), multiRunGroupName(PooledGroupId, names));
    EXPECT_EQ(QStringLiteral("Wild"), multiRunGroupName(3, names));
    EXPECT_EQ(QStringLiteral("Hatchery/Net"), multiRunGroupName(4, names));
    EXPECT_EQ(QString(), multiRunGroupName(5, names));
}

// Names that differ only in what the file-name rule replaces would write the same files: the
// first group in queue order that finds its safe name taken, by an earlier group or by the pooled
// run, gets "_2", the next "_3", and so on.
TEST(MultiRunPlan, FileNamesOfTheQueueAreDistinct)
{
    const QMap<int, QString> names{{1, QStringLiteral("a\\b")}, {2, QStringLiteral("a/b")},
                                   {3, QStringLiteral("a_b")},  {4, QStringLiteral("Pooled")},
                                   {5, QStringLiteral("Wild")}, {6, QStringLiteral("a_b_2")},
                                   {7, QStringLiteral("..")}};
    const struct {
        QList<int> queue;
        QMap<int, QString> fileNames;
    } cases[] = {
        {{1, 2, 3, PooledGroupId},
         {{1, "a_b"}, {2, "a_b_2"}, {3, "a_b_3"}, {PooledGroupId, "Pooled"}}},
        {{3, 2, 1}, {{3, "a_b"}, {2, "a_b_2"}, {1, "a_b_3"}}},
        // The pooled run keeps "Pooled" though it runs last.
        {{4, 5, PooledGroupId}, {{4, "Pooled_2"}, {5, "Wild"}, {PooledGroupId, "Pooled"}}},
        {{4, 5}, {{4, "Pooled"}, {5, "Wild"}}},
        // A numbered name taken by a group of that name moves on to the next number.
        {{6, 1, 2}, {{6, "a_b_2"}, {1, "a_b"}, {2, "a_b_3"}}},
        {{7, 5}, {{7, "_"}, {5, "Wild"}}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        QStringList queue;
        for (int group : c.queue)
            queue << QString::number(group);
        EXPECT_EQ(c.fileNames, multiRunFileNames(c.queue, names)) << queue.join(',').toStdString();
    }
}

} // namespace
