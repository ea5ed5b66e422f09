/*
 * Runs the controllers for datasets, sites, releases and data templates against the study database
 * of the StudyDbTest fixture. A test puts rows in with the fixture's helpers or the controller
 * itself, then reads them back through the controller or with plain SQL. Rows get growing ids, so
 * the order of the inserts decides the order expected wherever a result is sorted by id. Names are
 * often given against that order, so that sorting by name would show.
 */
#include "../support/StudyDbTest.h"

#include "studydb/queries/DataTemplatesController.h"
#include "studydb/queries/DatasetsController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"

namespace {

using DatasetsSitesReleasesTest = StudyDbTest;

TEST_F(DatasetsSitesReleasesTest, DatasetsAreAddedWithTheirTemplateAndKeyedById)
{
    DatasetsController datasets;
    const int zebra = datasets.addDataset(QStringLiteral("zebra"), 3);
    // Both kinds of quote are in the name: pasted into SQL text unescaped, they would break the
    // statement.
    const int apple = datasets.addDataset(QStringLiteral("it's \"quoted\""), 4);
    EXPECT_GT(zebra, 0);
    EXPECT_EQ(3, scalar("SELECT data_template_id FROM datasets WHERE id = " + std::to_string(zebra))
                     .toInt());
    const QMap<int, QString> names = datasets.names();
    // QMap sorts its keys, so this also shows that the id of zebra is the smaller one.
    EXPECT_EQ(QList<int>({zebra, apple}), names.keys());
    EXPECT_EQ(QStringLiteral("it's \"quoted\""), datasets.name(apple));
    EXPECT_EQ(QString(), datasets.name(-1));
    EXPECT_TRUE(datasets.exists(zebra));
    EXPECT_FALSE(datasets.exists(apple + 1));
    EXPECT_FALSE(datasets.exists(-1));
}

TEST_F(DatasetsSitesReleasesTest, ADatasetThatCannotBeWrittenGivesMinusOne)
{
    // With this row stored, an answer taken from the last inserted id instead of the insert's own
    // result would be a valid-looking id, not -1.
    addDataset(QStringLiteral("earlier"));
    exec("CREATE TRIGGER refuse BEFORE INSERT ON datasets BEGIN SELECT RAISE(ABORT, 'refused'); "
         "END");
    EXPECT_EQ(-1, DatasetsController().addDataset(QStringLiteral("refused"), 3));
}

TEST_F(DatasetsSitesReleasesTest, ActiveSitesAcceptBothStoredFormsOfTrue)
{
    const int dataset = addDataset(QStringLiteral("d"));
    const int one = addSite(dataset, 1, QStringLiteral("a"), 1);
    addSite(dataset, 2, QStringLiteral("b"), 0);
    // The flag can be stored as a number or as text, so 1 and true must both count, while 0 and
    // false must not.
    const int text = addSite(dataset, 3, QStringLiteral("c"), QStringLiteral("true"));
    addSite(dataset, 4, QStringLiteral("d"), QStringLiteral("false"));
    // An active site of another dataset, which must stay out of the result.
    addSite(addDataset(QStringLiteral("other")), 1, QStringLiteral("x"), 1);
    EXPECT_EQ(QVector<int>({one, text}), SitesController().activeSiteIds(dataset));
    EXPECT_TRUE(SitesController().activeSiteIds(99).isEmpty());
}

TEST_F(DatasetsSitesReleasesTest, SiteIdsAreKeptPerController)
{
    const int dataset = addDataset(QStringLiteral("d"));
    const int other = addDataset(QStringLiteral("e"));
    const int first = addSite(dataset, 1, QStringLiteral("a"));
    SitesController sites;
    EXPECT_TRUE(sites.siteIds(-1).isEmpty());
    EXPECT_EQ(QVector<int>({first}), sites.siteIds(dataset));
    // Inserted past the controller, which already holds the list of this dataset and goes on
    // answering with one id.
    const int second = addSite(dataset, 2, QStringLiteral("b"));
    EXPECT_EQ(QVector<int>({first}), sites.siteIds(dataset));
    // Asking for another dataset makes the controller let go of the first list, so the next call
    // reads the table again and finds both sites.
    EXPECT_TRUE(sites.siteIds(other).isEmpty());
    EXPECT_EQ(QVector<int>({first, second}), sites.siteIds(dataset));
    EXPECT_EQ(QStringList({"a", "b"}), sites.siteNames(dataset));
    EXPECT_EQ(QStringLiteral("b"), sites.siteNameMap(dataset).value(second));
}

TEST_F(DatasetsSitesReleasesTest, SetSitesActiveWritesOneFlagPerSiteInOrder)
{
    const int dataset = addDataset(QStringLiteral("d"));
    const int s4 = addSite(dataset, 1, QStringLiteral("a"), 0);
    addSite(dataset, 2, QStringLiteral("b"), 1);
    const int s6 = addSite(dataset, 3, QStringLiteral("c"), QStringLiteral("true"));
    // Flags go to the sites by position: a is switched on, b off, and c stays on.
    SitesController().setSitesActive(dataset, {true, false, true});
    EXPECT_EQ(QVector<int>({s4, s6}), SitesController().activeSiteIds(dataset));
    EXPECT_EQ(1, scalar("SELECT active FROM sites WHERE id = " + std::to_string(s4)).toInt());

    // Fewer flags than sites: the sites beyond them keep their flag.
    SitesController().setSitesActive(dataset, {false});
    EXPECT_EQ(QVector<int>({s6}), SitesController().activeSiteIds(dataset));
}

TEST_F(DatasetsSitesReleasesTest, ReleasesOfADatasetInIdOrder)
{
    const int dataset = addDataset(QStringLiteral("d"));
    const int b = addRelease(dataset, QStringLiteral("b"));
    const int a = addRelease(dataset, QStringLiteral("a"));
    const int empty = addDataset(QStringLiteral("empty"));
    ReleasesController releases;
    EXPECT_EQ(QVector<int>({b, a}), releases.releaseIds(dataset));
    EXPECT_EQ(QStringList({"b", "a"}), releases.releaseNames(dataset));
    EXPECT_EQ(QStringLiteral("a"), releases.releaseNameMap(dataset).value(a));
    EXPECT_EQ(2, releases.releaseCount(dataset));
    EXPECT_EQ(dataset, releases.datasetIdOfRelease(a));
    // The last release has the highest id, so this one is unknown, and the answer is 0 rather than
    // -1.
    EXPECT_EQ(0, releases.datasetIdOfRelease(a + 100));
    EXPECT_EQ(0, releases.releaseCount(empty));
    EXPECT_TRUE(releases.releaseIds(empty).isEmpty());
}

TEST_F(DatasetsSitesReleasesTest, DataTemplateIsFoundOrCreatedByFieldCount)
{
    DataTemplatesController templates;
    const int eleven = templates.templateId(11);
    EXPECT_GT(eleven, 0);
    EXPECT_EQ(eleven, templates.templateId(11));
    EXPECT_NE(eleven, templates.templateId(8));
    // Three calls leave two rows: the repeated request for 11 reused its row, and 8 got its own.
    EXPECT_EQ(2, rowCount("data_templates"));
}

} // namespace
