/*
 * Checks the configuration table that closes a CJS report, and the labels that turn constraint
 * marks into text. The table tests load a study, write choices into the shared SorelSettings
 * instance or the database, and then call configuration(), which runs a report over them; a change
 * made after that call shows up only in the next one. Marks travel as map keys of the form
 * row:column. Later rows are looked up by label because the site, lot and optional rows above them
 * shift their position, and neighbours are then addressed relative to the row found.
 */
#include "../support/ReportTest.h"

#include "reports/config/ConstraintLabeler.h"
#include "reports/estimation/EstimationReportKinds.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QTextDocument>
#include <QTextTable>
#include <QVariantMap>

namespace {

class ConfigurationTest : public ReportTest {
protected:
    static SorelSettings* settings() { return SorelSettings::instance(); }

    // The configuration table (the report's last table) of a CJS report.
    ReportReading configuration(int* table)
    {
        // A new report for each call, so a test can change a setting and compare two readings. The
        // report ends with this call, so the returned reading must not refer to it.
        CjsReport report(nullptr);
        ReportReading doc = runReport(report);
        *table = doc.tableCount() - 1;
        return doc;
    }
    // Builds the stored form of a set of marks: every cell becomes a key with the value true. A
    // cell given twice collapses into one key, and an unmarked cell is simply absent.
    static QVariantMap marks(const QStringList& cells)
    {
        QVariantMap map;
        for (const QString& cell : cells)
            map.insert(cell, true);
        return map;
    }
};

// A label depends on the design, the virtual-release flag and the loaded study together. The same
// mark therefore reads differently per labeler: survivalLabel(0, 0) is "Release to Weir" without a
// virtual release and "Weir to Bridge" with one.
TEST_F(ConfigurationTest, LabelsOfConstraintCells)
{
    const int single = loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    const ConstraintLabeler plain(0, false, single);
    EXPECT_EQ(QStringLiteral("R1"), plain.columnLabel(0));
    EXPECT_EQ(QStringLiteral("Release to Weir"), plain.survivalLabel(0, 0));
    // Row 2 ends at the third site and starts at the one before it. Row 0 has no earlier site, so
    // its reach starts at the release.
    EXPECT_EQ(QStringLiteral("Bridge to Mouth"), plain.survivalLabel(2, 0));
    EXPECT_EQ(QStringLiteral("Weir"), plain.captureLabel(0));
    // A mark beyond the site list names an empty site instead of reading past it.
    EXPECT_EQ(QStringLiteral(" to "), plain.survivalLabel(9, 0));
    const ConstraintLabeler virtualRelease(0, true, single);
    EXPECT_EQ(QStringLiteral("V1(2)"), virtualRelease.columnLabel(1));
    EXPECT_EQ(QStringLiteral("Weir to Bridge"), virtualRelease.survivalLabel(0, 0));
    // The virtual release moves capture rows on by one site as well: row 0 is Bridge here and Weir
    // above.
    EXPECT_EQ(QStringLiteral("Bridge"), virtualRelease.captureLabel(0));

    const int triple = loadStudy(QStringLiteral("triple_per_tag.csv"), sorel::TripleReleaseStudy);
    const ConstraintLabeler labeler(2, true, triple);
    EXPECT_EQ(QStringLiteral("R2"), labeler.columnLabel(1));
    EXPECT_EQ(QStringLiteral("R3"), labeler.columnLabel(2));
    // The column decides where a reach starts: for the same row 2, column 1 (R2) starts at its
    // release, while column 0 starts at Spill.
    EXPECT_EQ(QStringLiteral("Release to Bend"), labeler.survivalLabel(2, 1));
    EXPECT_EQ(QStringLiteral("Spill to Bend"), labeler.survivalLabel(2, 0));
    EXPECT_EQ(QStringLiteral("Dam to Spill"), labeler.survivalLabel(0, 0));
    // S(r - 1) at r = 0 lies before the site list: an empty name.
    EXPECT_EQ(QStringLiteral(" to Dam"), labeler.survivalLabel(0, 1));
    EXPECT_EQ(QString(), labeler.captureLabel(9));
    EXPECT_EQ(QStringLiteral("Bend"), labeler.captureLabel(1));
    // The design comes from the first argument, not from the study: a paired labeler works on the
    // triple study's sites here.
    const ConstraintLabeler paired(1, false, triple);
    EXPECT_EQ(QStringLiteral("R1"), paired.columnLabel(0));
    EXPECT_EQ(QStringLiteral("Dam to Spill"), paired.survivalLabel(1, 1));
}

TEST_F(ConfigurationTest, SingleReleaseTable)
{
    loadDesign(0);
    settings()->setValue(sorel::ConstrainSurvivalParamsKey, marks({"0:0", "2:0"}));
    // A key stored with false must count like an absent one, so the capture row below reads
    // "none".
    settings()->setValue(sorel::ConstrainCaptureParamsKey, QVariantMap{{"1:0", false}});
    int t = -1;
    const ReportReading doc = configuration(&t);
    EXPECT_EQ(QStringLiteral("single_per_tag"), doc.cell(t, 0, 1));
    const int groups = doc.rowOf(t, QStringLiteral("Groups"));
    ASSERT_GE(groups, 0);
    EXPECT_EQ(QStringLiteral("R1: Rel1"), doc.cell(t, groups, 1));
    const int sites = doc.rowOf(t, QStringLiteral("Active Detection Sites"));
    ASSERT_GE(sites, 0);
    EXPECT_EQ(QStringLiteral("D0: Weir"), doc.cell(t, sites, 1));
    // The sites fill consecutive rows numbered from D0, so the third stands at sites + 2 and the
    // optimizer follows at sites + 3.
    EXPECT_EQ(QStringLiteral("D2: Mouth"), doc.cell(t, sites + 2, 1));
    EXPECT_EQ(sites + 3, doc.rowOf(t, QStringLiteral("Optimizer")));
    EXPECT_FALSE(doc.cell(t, sites + 3, 1).isEmpty());
    const int survival =
        doc.rowOf(t, QStringLiteral("Survival parameters logististically constrained"));
    ASSERT_GE(survival, 0);
    // Each mark gives the column label, an underscore and the survival label: "0:0" becomes
    // R1_Release to Weir and "2:0" becomes R1_Bridge to Mouth.
    EXPECT_EQ(QStringLiteral("R1_Release to Weir, R1_Bridge to Mouth"), doc.cell(t, survival, 1));
    EXPECT_EQ(QStringLiteral("Capture parameters fixed at 1.0"), doc.cell(t, survival + 1, 0));
    EXPECT_EQ(QStringLiteral("none"), doc.cell(t, survival + 1, 1));
    // One release: the table ends with the capture row, and no bootstrap row for CjsReportKind.
    EXPECT_EQ(survival + 2, doc.table(t)->rows());
    EXPECT_EQ(-1, doc.rowOf(t, QStringLiteral("Number of Variance Bootstrap Iterations")));
    EXPECT_EQ(-1, doc.rowOf(t, QStringLiteral("Attribute Group")));
}

TEST_F(ConfigurationTest, SharedParametersOfSeveralReleases)
{
    const int dataset = loadDesign(1);
    settings()->setValue(sorel::CommonParamsKey, marks({"1:0"}));
    int t = -1;
    const ReportReading doc = configuration(&t);
    const QStringList names = SitesController().siteNames(dataset);
    const int row = doc.rowOf(t, QStringLiteral("First common survival site"));
    ASSERT_GE(row, 0);
    // The row part of the mark "1:0" indexes the site list, so the second site is the first common
    // one.
    EXPECT_EQ(names.value(1), doc.cell(t, row, 1));
    EXPECT_EQ(QStringLiteral("NA"), doc.cell(t, row + 1, 1));
    EXPECT_EQ(QStringLiteral("unique"), doc.cell(t, row + 2, 1));
    EXPECT_EQ(row + 3, doc.table(t)->rows());
}

// The shared-parameter rows count the stored group releases, not the design's release list:
// a paired design whose R2 holds no release has one group release and no such rows.
TEST_F(ConfigurationTest, SharedParameterRowsFollowTheStoredGroupReleases)
{
    loadDesign(1);
    settings()->setValue(sorel::CommonParamsKey, marks({"1:0"}));
    int t = -1;
    // Proves that the rows exist before the delete, so their absence afterwards can only come from
    // it. The object expression is evaluated before the arguments since C++17, so rowOf already
    // gets the index that configuration() stored in t.
    ASSERT_GE(configuration(&t).rowOf(t, QStringLiteral("First common survival site")), 0);

    // The common mark stays in the settings; only the stored group release goes away.
    exec("DELETE FROM groups_releases WHERE group_id = 3");
    const ReportReading doc = configuration(&t);
    EXPECT_EQ(-1, doc.rowOf(t, QStringLiteral("First common survival site")));
    EXPECT_EQ(-1, doc.rowOf(t, QStringLiteral("Final product parameters")));
    EXPECT_EQ(QStringLiteral("Capture parameters fixed at 1.0"),
              doc.cell(t, doc.table(t)->rows() - 1, 0));
}

// The attribute-group row comes from the applied choice in the settings: some but not all
// groups of the selected attribute marked.
TEST_F(ConfigurationTest, AttributeGroupFromTheSettings)
{
    const int dataset = loadDesign(0);
    const int sex = insert("INSERT INTO attributes (dataset_id, name) VALUES (?, ?)",
                           {dataset, QStringLiteral("Sex")});
    insert("INSERT INTO attribute_groups (attribute_id, name, selected) VALUES (?, ?, 0)",
           {sex, QStringLiteral("M")});
    // F is inserted after M, so a grid ordered by id instead of name would show F for the mark
    // "1:2" below.
    insert("INSERT INTO attribute_groups (attribute_id, name, selected) VALUES (?, ?, 0)",
           {sex, QStringLiteral("F")});
    settings()->setValue(sorel::SelectedAttributeKey, sex);
    int t = -1;
    // No stored selection: every group counts as chosen, no row.
    EXPECT_EQ(-1, configuration(&t).rowOf(t, QStringLiteral("Attribute Group")));
    // Groups by name: F is grid row 0, M row 1.
    settings()->setValue(sorel::SelectedAttributeGroupsKey, marks({"1:2"}));
    ReportReading doc = configuration(&t);
    EXPECT_EQ(1, doc.rowOf(t, QStringLiteral("Attribute Group")));
    EXPECT_EQ(QStringLiteral("Sex - M"), doc.cell(t, 1, 1));
    // Both groups marked is no restriction, so the row disappears again.
    settings()->setValue(sorel::SelectedAttributeGroupsKey, marks({"0:2", "1:2"}));
    EXPECT_EQ(-1, configuration(&t).rowOf(t, QStringLiteral("Attribute Group")));
    // Without a selected attribute even a partial group selection gives no row.
    settings()->setValue(sorel::SelectedAttributeKey, -1);
    settings()->setValue(sorel::SelectedAttributeGroupsKey, marks({"1:2"}));
    EXPECT_EQ(-1, configuration(&t).rowOf(t, QStringLiteral("Attribute Group")));
}

// A lot whose tag-life dataset does not exist shows an empty name, never the controller's
// U+FFFF answer.
TEST_F(ConfigurationTest, TagLifeCurvesOfTheLots)
{
    const int dataset = loadDesign(0);
    const int fitted = addTagLifeDataset(QStringLiteral("Lab2010"));
    exec("UPDATE tag_life_datasets SET survival_curve = 'Vitality'");
    exec("UPDATE lots SET tag_life_dataset_id = " + std::to_string(fitted) + " WHERE name = 'A'");
    // No tag-life dataset may have the id 999, or lot B would show a name.
    exec("UPDATE lots SET tag_life_dataset_id = 999 WHERE name = 'B'");
    int t = -1;
    ReportReading doc = configuration(&t);
    const int row = doc.rowOf(t, QStringLiteral("Tag Life Curves"));
    ASSERT_EQ(1, row);
    EXPECT_EQ(QStringLiteral("Lot A / Lab2010: Vitality"), doc.cell(t, row, 1));
    // Name and curve are both empty, but the separators stay.
    EXPECT_EQ(QStringLiteral("Lot B / : "), doc.cell(t, row + 1, 1));
    EXPECT_FALSE(doc.plainText().contains(QChar(0xFFFF)));
    (void)dataset;

    settings()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    doc = configuration(&t);
    EXPECT_EQ(QStringLiteral("NA"),
              doc.cell(t, doc.rowOf(t, QStringLiteral("Tag Life Curves")), 1));
    // With corrections disabled one "NA" row replaces the row per lot, so the groups move up to
    // row 2.
    EXPECT_EQ(QStringLiteral("Groups"), doc.cell(t, 2, 0));
}

// Calls writeConfiguration directly on an empty document, since a full run could write other text
// and hide what this section adds.
TEST_F(ConfigurationTest, NothingWithoutADataset)
{
    settings()->setValue(sorel::CurrentDatsetKey, -1);
    CjsReport report(nullptr);
    QTextDocument document;
    QTextCursor cursor(&document);
    report.writeConfiguration(&cursor, false);
    EXPECT_TRUE(document.isEmpty());
}

} // namespace
