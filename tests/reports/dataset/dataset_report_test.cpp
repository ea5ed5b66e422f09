#include "../support/ReportTest.h"

#include "reports/dataset/DatasetReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QTextTable>

namespace {

using DatasetReportTest = ReportTest;

TEST_F(DatasetReportTest, NoneLoaded)
{
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, -1);
    DatasetReport report(nullptr);
    report.run();
    EXPECT_EQ(QStringList({"Capture History Data", "None loaded"}),
              ReportReading(report.html()).lines());
}

// Single release: Rel1 with 21 active tags (lots A 15, B 6); one of them made inactive counts
// no more; the sites show their roles, an inactive site greyed as "Not Selected".
TEST_F(DatasetReportTest, SingleReleaseWithoutVirtualRelease)
{
    const int dataset = loadDesign(0);
    exec("UPDATE tags SET active = 0 WHERE tagcode = 'S001'");
    setFirstSitesActive(dataset, 2);
    DatasetReport report(nullptr);
    report.run();
    const ReportReading doc(report.html());
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Dataset: single_per_tag")));
    ASSERT_EQ(3, doc.tableCount());
    EXPECT_EQ(QStringLiteral("Release"), doc.cell(0, 0, 0));
    EXPECT_EQ(QStringLiteral("Rel1"), doc.cell(0, 1, 0));
    EXPECT_EQ(QStringLiteral("20"), doc.cell(0, 1, 1));
    EXPECT_EQ(QStringLiteral("R1"), doc.cell(1, 1, 0));
    EXPECT_EQ(QStringLiteral("Rel1"), doc.cell(1, 1, 1));
    EXPECT_EQ(QStringLiteral("20"), doc.cell(1, 1, 2));
    const QStringList labels{"D1", "D2", "D3"};
    const QStringList statuses{"Required", "Required", "Not Selected"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(labels[i], doc.cell(2, i + 1, 0));
        EXPECT_EQ(statuses[i], doc.cell(2, i + 1, 2));
    }
    EXPECT_EQ(QStringLiteral("Mouth"), doc.cell(2, 3, 1));
}

TEST_F(DatasetReportTest, VirtualSiteLabelsFromZero)
{
    loadDesign(sorel::SingleReleaseStudy, true);
    DatasetReport report(nullptr);
    report.run();
    const ReportReading doc(report.html());
    ASSERT_EQ(3, doc.tableCount());
    EXPECT_EQ(QStringLiteral("D0"), doc.cell(2, 1, 0));
    EXPECT_EQ(QStringLiteral("Virtual Site"), doc.cell(2, 1, 2));
    EXPECT_EQ(QStringLiteral("Required"), doc.cell(2, 3, 2)); // three sites needed
    // V1 counts the active tags seen at the first site.
    EXPECT_EQ(QStringLiteral("V1"), doc.cell(1, 1, 0));
}

// Triple design: V1 releases count their active tags detected at the first site, R2 and R3
// their active tags (RelC 8, RelD 7).
TEST_F(DatasetReportTest, TripleDesignGroupCounts)
{
    const int dataset = loadDesign(2);
    DatasetReport report(nullptr);
    report.run();
    const ReportReading doc(report.html());
    ASSERT_EQ(3, doc.tableCount());
    const QMap<int, int> counts = firstSiteDetectionCounts(dataset);
    // Counted independently: tags of the release with a code-1 detection at site sequence 1.
    const int relA = scalar("SELECT COUNT(*) FROM tags WHERE active = 1 AND bin_id IN (SELECT id "
                            "FROM bins WHERE release_id = " +
                            std::to_string(releaseId("RelA")) +
                            ") AND id IN (SELECT tag_id FROM dets WHERE hist = 1 AND site_id = "
                            "(SELECT id FROM sites WHERE sequence = 1 AND dataset_id = " +
                            std::to_string(dataset) + "))")
                         .toInt();
    EXPECT_EQ(relA, counts.value(releaseId("RelA")));
    EXPECT_EQ(QStringLiteral("V1"), doc.cell(1, 1, 0));
    EXPECT_EQ(QStringLiteral("RelA"), doc.cell(1, 1, 1));
    EXPECT_EQ(QString::number(relA), doc.cell(1, 1, 2));
    EXPECT_EQ(QStringLiteral("R2"), doc.cell(1, 3, 0));
    EXPECT_EQ(QStringLiteral("RelC"), doc.cell(1, 3, 1));
    EXPECT_EQ(QStringLiteral("8"), doc.cell(1, 3, 2));
    EXPECT_EQ(QStringLiteral("7"), doc.cell(1, 4, 2));
}

// A design group without releases has its own row.
TEST_F(DatasetReportTest, GroupWithoutReleases)
{
    const int dataset = loadDesign(2);
    exec("DELETE FROM groups_releases WHERE release_id = " + std::to_string(releaseId("RelD")));
    (void)dataset;
    DatasetReport report(nullptr);
    report.run();
    const ReportReading doc(report.html());
    ASSERT_EQ(3, doc.tableCount());
    EXPECT_EQ(5, doc.table(1)->rows());
    EXPECT_EQ(QStringLiteral("R3"), doc.cell(1, 4, 0));
    EXPECT_EQ(QStringLiteral("No releases defined"), doc.cell(1, 4, 1));
}

} // namespace
