// The dataset report of the paired design: releases Upper (tags P001 to P010) and Lower (P011
// to P019) in the roles R1 and R2, sites numbered from D1, the first two required.
#include "../support/ReportTest.h"

#include "reports/dataset/DatasetReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextBlock>
#include <QTextTable>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One set of changes to the paired study and the cells expected afterwards. The test indexes
// counts up to 1 and statuses up to 2, so a case must supply at least two counts and three
// statuses.
struct PairedCase {
    // Becomes the suffix of the generated test name, so it must be unique among the cases and hold
    // only letters, digits and underscores.
    const char* name;
    std::vector<const char*> inactiveTags;
    // How many sites, counted from the first, stay active; with 2 the third becomes "Not
    // Selected".
    int activeSites;
    QStringList counts; // Upper, Lower
    QStringList statuses;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PairedCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const PairedCase& c, std::ostream* os)
{
    *os << c.name;
}

class PairedDatasetReportTest : public ReportTest,
                                public ::testing::WithParamInterface<PairedCase> {};

TEST_P(PairedDatasetReportTest, ReleasesGroupsAndSites)
{
    const PairedCase& c = GetParam();
    const int dataset = loadDesign(1);
    // In the second case P002 takes Upper from 10 to 9, while P011 and P019 take Lower from 9 to
    // 7.
    for (const char* tag : c.inactiveTags)
        exec(std::string("UPDATE tags SET active = 0 WHERE tagcode = '") + tag + "'");
    setFirstSitesActive(dataset, c.activeSites);
    DatasetReport report(nullptr);
    report.run();
    const ReportReading doc(report.html());
    EXPECT_EQ(QStringLiteral("Capture History Data"), doc.lines().value(0));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Dataset: paired_per_tag")));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Releases:")));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Groups:")));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Available Detection Sites:")));
    ASSERT_EQ(3, doc.tableCount());

    // A header and one row per release, also in the EmptyRelease case: a release without active
    // tags keeps its row with the count 0.
    ASSERT_EQ(3, doc.table(0)->rows());
    EXPECT_EQ(QStringLiteral("Count"), doc.cell(0, 0, 1));
    EXPECT_EQ(QStringLiteral("Upper"), doc.cell(0, 1, 0));
    EXPECT_EQ(c.counts[0], doc.cell(0, 1, 1));
    EXPECT_EQ(QStringLiteral("Lower"), doc.cell(0, 2, 0));
    EXPECT_EQ(c.counts[1], doc.cell(0, 2, 1));

    // The paired design's groups hold their releases' active tags, wherever they were seen.
    ASSERT_EQ(3, doc.table(1)->rows());
    EXPECT_EQ(QStringList({"Group", "Release", "Count"}),
              QStringList({doc.cell(1, 0, 0), doc.cell(1, 0, 1), doc.cell(1, 0, 2)}));
    EXPECT_EQ(QStringList({"R1", "Upper", c.counts[0]}),
              QStringList({doc.cell(1, 1, 0), doc.cell(1, 1, 1), doc.cell(1, 1, 2)}));
    EXPECT_EQ(QStringList({"R2", "Lower", c.counts[1]}),
              QStringList({doc.cell(1, 2, 0), doc.cell(1, 2, 1), doc.cell(1, 2, 2)}));

    const QStringList labels{"D1", "D2", "D3"};
    ASSERT_EQ(4, doc.table(2)->rows());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i], doc.cell(2, i + 1, 0));
        EXPECT_EQ(c.statuses[i], doc.cell(2, i + 1, 2));
        // An inactive site's name and status are grey.
        const QTextBlock name = doc.table(2)->cellAt(i + 1, 1).firstCursorPosition().block();
        // An empty block has no fragment, and reading one from it would be invalid, so the test
        // stops here first.
        ASSERT_TRUE(name.begin() != name.end());
        // A fragment without a colour of its own yields black, so an active site compares as not
        // grey.
        const bool grey =
            name.begin().fragment().charFormat().foreground().color() == QColor(0x99, 0x99, 0x99);
        // Checks both directions: an inactive site that is not grey fails, and so does an active
        // one that is.
        EXPECT_EQ(c.statuses[i] == QStringLiteral("Not Selected"), grey);
    }
}

// The cases cover the unchanged study, a few inactive tags with an inactive third site, and a
// release whose nine tags are all inactive.
INSTANTIATE_TEST_SUITE_P(
    Cases, PairedDatasetReportTest,
    ::testing::Values(
        PairedCase{"AllTagsAndSites", {}, 3, {"10", "9"}, {"Required", "Required", "Selected"}},
        PairedCase{"InactiveTagsAndSite",
                   {"P002", "P011", "P019"},
                   2,
                   {"9", "7"},
                   {"Required", "Required", "Not Selected"}},
        PairedCase{"EmptyRelease",
                   {"P011", "P012", "P013", "P014", "P015", "P016", "P017", "P018", "P019"},
                   3,
                   {"10", "0"},
                   {"Required", "Required", "Selected"}}),
    [](const ::testing::TestParamInfo<PairedCase>& info) { return std::string(info.param.name); });

} // namespace
