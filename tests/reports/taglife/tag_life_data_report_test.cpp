/*
 * Checks the report that lists the tag-life datasets with their curve type and number of
 * truncations and, where it applies, the dataset each lot is mapped to. The report is handed no
 * data: run() reads the study and the settings, so a test changes those and runs the same report
 * again to see the new text. In these tests the mapping appears with two datasets and a current
 * study dataset, and is absent when either is lacking.
 */
#include "../support/ReportTest.h"

#include "reports/taglife/TagLifeDataReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextTable>
#include <QVariantMap>

namespace {

using TagLifeDataReportTest = ReportTest;

TEST_F(TagLifeDataReportTest, StateTexts)
{
    TagLifeDataReport report(nullptr);
    report.run();
    EXPECT_EQ(QStringList({"Tag Life Data", "None loaded"}), ReportReading(report.html()).lines());
    addTagLifeDataset(QStringLiteral("Lab"));
    // With a dataset present, "None loaded" no longer applies and the disabled flag decides the
    // text. The second run must also drop the line of the first.
    SorelSettings::instance()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    report.run();
    EXPECT_EQ(QStringList({"Tag Life Data", "Tag life corrections disabled"}),
              ReportReading(report.html()).lines());
}

TEST_F(TagLifeDataReportTest, OneDatasetWithoutCurveHasNoMapping)
{
    loadDesign(0);
    addTagLifeDataset(QStringLiteral("Lab"));
    TagLifeDataReport report(nullptr);
    report.run();
    const ReportReading doc(report.html());
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Tag Life Dataset:")));
    // The only table is the list of datasets; a mapping would add a second one.
    ASSERT_EQ(1, doc.tableCount());
    EXPECT_EQ(QStringLiteral("Truncations"), doc.cell(0, 0, 2));
    EXPECT_EQ(QStringLiteral("Lab"), doc.cell(0, 1, 0));
    // The settings hold no entry for this dataset, which reads "None" for the curve and "0" for
    // the truncations.
    EXPECT_EQ(QStringLiteral("None"), doc.cell(0, 1, 1));
    EXPECT_EQ(QStringLiteral("0"), doc.cell(0, 1, 2));
    EXPECT_FALSE(doc.hasLine(QStringLiteral("Dataset Mapping:")));
}

// Two datasets: curves and truncations from the settings, an unknown curve type "NA", and a
// lot mapped to a tag-life dataset that does not exist shows "NA" (the name counts as empty).
TEST_F(TagLifeDataReportTest, TwoDatasetsWithTheirMapping)
{
    loadDesign(0);
    const int lab = addTagLifeDataset(QStringLiteral("Lab"));
    const int field = addTagLifeDataset(QStringLiteral("Field"));
    SorelSettings* settings = SorelSettings::instance();
    // Both settings are maps keyed by the dataset id as text. Type 4 reads "Vitality", while 7
    // matches no curve and reads "NA", unlike the "None" of a dataset without an entry.
    settings->setValue(sorel::TagLifeCurveKey,
                       QVariantMap{{QString::number(lab), 4}, {QString::number(field), 7}});
    // Field has no entry here, so its row shows "0".
    settings->setValue(sorel::TagLifeTruncationKey, QVariantMap{{QString::number(lab), 3}});
    exec("UPDATE lots SET tag_life_dataset_id = " + std::to_string(field) + " WHERE name = 'A'");
    exec("UPDATE lots SET tag_life_dataset_id = 999 WHERE name = 'B'");
    TagLifeDataReport report(nullptr);
    report.run();
    const ReportReading doc(report.html());
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Tag Life Datasets:")));
    ASSERT_EQ(2, doc.tableCount());
    EXPECT_EQ(QStringLiteral("Lab"), doc.cell(0, 1, 0));
    EXPECT_EQ(QStringLiteral("Vitality"), doc.cell(0, 1, 1));
    EXPECT_EQ(QStringLiteral("3"), doc.cell(0, 1, 2));
    EXPECT_EQ(QStringLiteral("NA"), doc.cell(0, 2, 1));
    EXPECT_EQ(QStringLiteral("0"), doc.cell(0, 2, 2));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Dataset Mapping:")));
    // Row 0 holds the headings, so the lots start at row 1.
    EXPECT_EQ(QStringLiteral("A"), doc.cell(1, 1, 0));
    EXPECT_EQ(QStringLiteral("Field"), doc.cell(1, 1, 1));
    EXPECT_EQ(QStringLiteral("B"), doc.cell(1, 2, 0));
    EXPECT_EQ(QStringLiteral("NA"), doc.cell(1, 2, 1));

    // Without a current dataset there are no lots to map, so the section goes although both
    // tag-life datasets remain.
    settings->setValue(sorel::CurrentDatsetKey, -1);
    report.run();
    EXPECT_FALSE(ReportReading(report.html()).hasLine(QStringLiteral("Dataset Mapping:")));
}

} // namespace
