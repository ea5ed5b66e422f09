// The update flags a multi-run asks for and the names of its groups.
#include "app/window/MultiRunPlan.h"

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
    const FlagsCase cases[] = {
        {{}, 0x1},
        {{CaptHistReportKind, CjsReportKind, CjsCumReportKind, CjsCovarReportKind,
          DatasetReportKind, TagLifeDataReportKind},
         0x1},
        {{ClosedFormReportKind}, 0x7},
        {{ClosedFormCumReportKind}, 0x7},
        {{TagLifeReportKind}, 0x7},
        {{ModeledCovarReportKind}, 0x1f},
        {{ModeledCumReportKind}, 0x1f},
        {{ModeledReportKind}, 0x1f},
        {{CjsReportKind, TagLifeReportKind, ModeledCumReportKind}, 0x1f},
        {{ModeledReportKind, ClosedFormReportKind}, 0x1f},
        // Plot kinds are not report kinds and add nothing; an unknown kind neither.
        {{99, -1}, 0x1},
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

} // namespace
