/*
 * Drives SorelExporter with a stub report and a stub plot and checks the files on disk, the
 * returned list of files that could not be written, and the reason text. The fixture registers
 * creators for both stubs and has the registries build them, so the exporter finds by kind the
 * very objects whose counters and recorded calls the tests read afterwards. The registries outlast
 * a single test, so TearDown empties them of the stubs. Files go to a temporary folder that
 * belongs to the test.
 */
#include "reports/SorelReport.h"
#include "reports/export/SorelExporter.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"
#include "reports/registry/SorelPlot.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "tests/studydb/support/StudyDbTest.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace sorel;

namespace {

// Writes the notes' marks, so the file must be UTF-8 whatever the locale.
struct MarkReport : SorelReport {
    using SorelReport::SorelReport;
    // Only stores the pointer and never follows it, which lets a test pass a made-up address.
    void setDataMgr(DataMgr* dm) override { seen = dm; ++inputs; }
    void writeDocument() override
    {
        // Counted before the text is written, so the first run reads "run 1" and a repeated export
        // can be told from a stale file.
        ++runs;
        QTextCursor(document()).insertText(QStringLiteral("Survival \u2020 \u2021 run %1").arg(runs));
    }
    DataMgr* seen = nullptr;
    int inputs = 0;
    int runs = 0;
};

// Writes one image per export, prefix + "_Size.png".
struct SizePlot : SorelPlot {
    void refresh() override {}
    // Returns the files that could not be written, so an empty list means success.
    QStringList exportImages(const QString& prefix, int width, int height) override
    {
        // Recorded before the attempt, so a failed export leaves its call here too.
        calls << QStringLiteral("%1 %2x%3").arg(prefix).arg(width).arg(height);
        const QString file = prefix + QStringLiteral("_Size.png");
        return exportImage(file, width, height) ? QStringList() : QStringList{file};
    }
    QStringList calls;
};

// The report and plot pointers only observe: the registries hold the objects and delete them in
// TearDown, after which neither pointer may be used.
class Exporter : public StudyDbTest {
protected:
    void SetUp() override
    {
        StudyDbTest::SetUp();
        ReportRegistry::registerCreator(CjsReportKind, [](zor::ThreadRunner* r) { return new MarkReport(CjsReportKind, r); });
        PlotRegistry::registerCreator(MixingPlotKind, [] { return new SizePlot; });
        // The creators must be registered before this. The casts hold only because those creators
        // build the stub types.
        report = static_cast<MarkReport*>(ReportRegistry::get(CjsReportKind, IfMissing::Create));
        plot = static_cast<SizePlot*>(PlotRegistry::get(MixingPlotKind, IfMissing::Create));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, with the base fixture last.
        ReportRegistry::remove(CjsReportKind, OnRemove::Delete);
        PlotRegistry::clear(OnRemove::Delete);
        StudyDbTest::TearDown();
    }
    // Gives "<missing>" for a file that cannot be opened, so a failed comparison tells an absent
    // file from an empty one.
    static QByteArray read(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir out;
    MarkReport* report = nullptr;
    SizePlot* plot = nullptr;
};

} // namespace

TEST_F(Exporter, ReportFileIsTheHtmlTextAndOneLineEndInUtf8)
{
    SorelExporter exporter;
    // Not a real object: the test checks only that this same address reaches the report.
    auto* dataMgr = reinterpret_cast<DataMgr*>(0x1);
    // Neither "new" nor "folder" exists yet, so the exporter has to make both.
    const QString prefix = out.path() + QStringLiteral("/new/folder/study");
    EXPECT_TRUE(exporter.exportReports(dataMgr, prefix, {CjsReportKind}).isEmpty());
    EXPECT_EQ(report->seen, dataMgr);
    const QByteArray written = read(prefix + QStringLiteral("_Cjs.rtf"));
    // The content is the report's html with one newline, despite the rtf extension.
    EXPECT_EQ(written, (report->html() + QLatin1Char('\n')).toUtf8());
    EXPECT_TRUE(written.contains("\xE2\x80\xA0")); // the dagger as UTF-8
    EXPECT_FALSE(written.contains("charset"));

    // A second export runs the report again and replaces the file.
    exporter.exportReports(dataMgr, prefix, {CjsReportKind});
    // "run 2" can come only from a second run whose output replaced the first.
    EXPECT_TRUE(read(prefix + QStringLiteral("_Cjs.rtf")).contains("run 2"));
}

TEST_F(Exporter, KindsTheRegistryDoesNotHoldAndEmptyListsWriteNothing)
{
    SorelExporter exporter;
    const QString prefix = out.path() + QStringLiteral("/study");
    EXPECT_TRUE(exporter.exportReports(nullptr, prefix, {}).isEmpty());
    // A kind with no report in the registry is passed over and is not reported as a failure.
    EXPECT_TRUE(exporter.exportReports(nullptr, prefix, {ModeledReportKind, 42}).isEmpty());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
    // The registered report must not run just because it is there; only the requested kinds count.
    EXPECT_EQ(report->runs, 0);
}

TEST_F(Exporter, AFileThatCannotBeWrittenIsNamed)
{
    SorelExporter exporter;
    // The report's file name is taken by a folder.
    const QString prefix = out.path() + QStringLiteral("/study");
    // A folder with the file's exact name makes the write fail whatever the user's permissions
    // are.
    QDir().mkpath(prefix + QStringLiteral("_Cjs.rtf"));
    EXPECT_EQ(exporter.exportReports(nullptr, prefix, {CjsReportKind}),
              QStringList{prefix + QStringLiteral("_Cjs.rtf")});
    // A folder that cannot be made (a file stands in its way).
    QFile blocker(out.path() + QStringLiteral("/file"));
    // Opening and closing leaves an empty regular file, and no folder can be made beneath one.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString blocked = out.path() + QStringLiteral("/file/sub/study");
    EXPECT_EQ(exporter.exportReports(nullptr, blocked, {CjsReportKind}),
              QStringList{blocked + QStringLiteral("_Cjs.rtf")});
    EXPECT_EQ(exporter.exportPlots(nullptr, blocked, {MixingPlotKind}),
              QStringList{blocked + QStringLiteral("_Size.png")});
}

// Every file the exporter could not write is named, the images as well as the report files: in
// a read-only folder, and under a prefix too long for the file system.
TEST_F(Exporter, ImagesThatCannotBeWrittenAreNamedWithTheReports)
{
    SorelExporter exporter;
    const QString folder = out.filePath(QStringLiteral("locked"));
    // The 250 characters fit the usual limit of 255 bytes for a name, but "_Cjs.rtf" brings them
    // to 258 and "_Size.png" to 259, so it is the finished file name that fails.
    const QString longPrefix = out.path() + QLatin1Char('/') + QString(250, QLatin1Char('s'));
    const QString lockedPrefix = folder + QStringLiteral("/study");
    {
        // Lives only for this block, so the checks and the successful export below run after the
        // guard is gone.
        const sorel_test::ReadOnlyFolder readOnly(folder);
        EXPECT_EQ(exporter.exportReports(nullptr, lockedPrefix, {CjsReportKind}),
                  QStringList{lockedPrefix + QStringLiteral("_Cjs.rtf")});
        EXPECT_EQ(exporter.exportPlots(nullptr, lockedPrefix, {MixingPlotKind}),
                  QStringList{lockedPrefix + QStringLiteral("_Size.png")});
    }
    EXPECT_EQ(exporter.exportReports(nullptr, longPrefix, {CjsReportKind}),
              QStringList{longPrefix + QStringLiteral("_Cjs.rtf")});
    EXPECT_EQ(exporter.exportPlots(nullptr, longPrefix, {MixingPlotKind}),
              QStringList{longPrefix + QStringLiteral("_Size.png")});
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    // Failed exports must leave no partial or temporary file behind. The filter counts files only,
    // so the locked folder does not matter.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList());

    // A folder that takes them: nothing is named, the image is there.
    const QString prefix = out.filePath(QStringLiteral("study"));
    // The plot that has just failed twice now succeeds, so an earlier failure does not stick to
    // it.
    EXPECT_TRUE(exporter.exportPlots(nullptr, prefix, {MixingPlotKind}).isEmpty());
    EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("_Size.png")));
}

TEST_F(Exporter, PlotsGetThePrefixAndTheGraphSizeReadForEveryPlot)
{
    SorelExporter exporter;
    const QString prefix = out.path() + QStringLiteral("/study");
    SorelSettings::instance()->setValue(GraphOutputWidthKey, 600);
    SorelSettings::instance()->setValue(GraphOutputHeightKey, 400);
    exporter.exportPlots(nullptr, prefix, {MixingPlotKind, TagLifeDataPlotKind});
    // Changed after the exporter was made and used, so the second call shows 800 only if the size
    // is read at each export.
    SorelSettings::instance()->setValue(GraphOutputWidthKey, 800);
    exporter.exportPlots(nullptr, prefix, {MixingPlotKind});
    // Three kinds were asked for over two exports but only two calls arrive, since no plot is
    // registered for TagLifeDataPlotKind.
    EXPECT_EQ(plot->calls, (QStringList{prefix + " 600x400", prefix + " 800x400"}));
}

// An export that cannot write a file gives the system's text of why, for its first failure: a
// file name taken by a folder, a folder that cannot be made, a read-only folder, a name too long.
TEST_F(Exporter, TheSystemsReasonForTheFirstUnwrittenFileIsGiven)
{
    QFile blocker(out.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString taken = out.filePath(QStringLiteral("taken"));
    // Both names are taken, so the report and the image fail for the same cause and must give the
    // same reason.
    for (const char* suffix : {"_Cjs.rtf", "_Size.png"})
        ASSERT_TRUE(QDir().mkpath(taken + QLatin1String(suffix)));
    const QString locked = out.filePath(QStringLiteral("locked"));
    // The first reason is Qt's own wording; the others are the system's error messages and depend
    // on its language.
    const struct {
        const char* name;
        QString prefix;
        QString reason;
    } cases[] = {
        {"folder in the way", taken, QStringLiteral("Filename refers to a directory")},
        {"folder not made", blocker.fileName() + QStringLiteral("/sub/study"),
         QStringLiteral("Not a directory")},
        {"read-only folder", locked + QStringLiteral("/study"),
         QStringLiteral("Permission denied")},
        {"name too long", out.path() + QLatin1Char('/') + QString(250, QLatin1Char('s')),
         QStringLiteral("File name too long")},
    };
    SorelExporter exporter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sorel_test::ReadOnlyFolder readOnly(locked);
        QString reports;
        // The list still names the one file; the reason comes separately, through the string
        // passed in empty.
        EXPECT_EQ(1, exporter.exportReports(nullptr, c.prefix, {CjsReportKind}, &reports).size());
        EXPECT_EQ(c.reason, reports);
        QString plots;
        EXPECT_EQ(1, exporter.exportPlots(nullptr, c.prefix, {MixingPlotKind}, &plots).size());
        EXPECT_EQ(c.reason, plots);
        // A reason already given is the first and stays.
        QString first = QStringLiteral("Read-only file system");
        // The preset text is none of the four expected reasons, so an overwrite by either export
        // would show.
        exporter.exportReports(nullptr, c.prefix, {CjsReportKind}, &first);
        exporter.exportPlots(nullptr, c.prefix, {MixingPlotKind}, &first);
        EXPECT_EQ(QStringLiteral("Read-only file system"), first);
    }

    {
        // Here the file can be opened and the failure comes while writing, unlike the cases above.
        const sorel_test::FullDisk full(64);
        QString reason;
        EXPECT_EQ(1, exporter.exportReports(nullptr, out.filePath(QStringLiteral("full")),
                                            {CjsReportKind}, &reason)
                         .size());
        EXPECT_EQ(QStringLiteral("File too large"), reason); // the size limit's text
    }
    // A write that breaks off must not leave a truncated report under the final name.
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("full_Cjs.rtf"))));

    // A failure of an earlier save of the plot is not a later export's.
    ASSERT_FALSE(plot->exportImage(taken + QStringLiteral("_Size.png"), 600, 400));
    QString none;
    const QString prefix = out.filePath(QStringLiteral("study"));
    EXPECT_TRUE(exporter.exportReports(nullptr, prefix, {CjsReportKind}, &none).isEmpty());
    EXPECT_TRUE(exporter.exportPlots(nullptr, prefix, {MixingPlotKind}, &none).isEmpty());
    EXPECT_TRUE(none.isEmpty()) << none.toStdString();
}
