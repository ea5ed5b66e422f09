/*
 * Exports the chosen reports and plots under a path prefix and checks the files, the closing
 * message box and the state of the plot on screen. The choice lives in a shared selection model
 * with groups at the top level and single outputs below them; the export reads it when it is asked
 * for. Reports become prefix_shortName.rtf, mixing plots become PNG images with "_Mixing_" in
 * their names. One box ends each export, either "Reports Created" or a list of the unwritten
 * files, and it can be read from the prompter as soon as the call returns.
 */
#include "ReportWindowTest.h"

#include "app/window/SorelWindow.h"
#include "panels/mixing/MixingWidget.h"
#include "panels/plots/MixingPlot.h"
#include "reports/SorelReport.h"
#include "reports/output/OutputSelectionItem.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace sorel;

using ReportExportTest = ReportWindowTest;

TEST_F(ReportExportTest, ExportWritesTheChosenReportsOrNamesTheFilesItCouldNotWrite)
{
    QTemporaryDir folder;
    // The folder "out" does not exist yet. The export makes it, unlike Save As, which reports an
    // error when the folder is missing.
    const QString prefix = folder.filePath(QStringLiteral("out/paired_per_tag"));
    // Nothing is chosen so far: the export still ends with the success box, and no file turns up
    // in the temporary folder itself.
    window->onExportRequested(prefix);
    EXPECT_EQ(QStringLiteral("Reports Created"), prompter.messages().last());
    EXPECT_EQ(QStringLiteral("Report Generator"), prompter.asked.last().title);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    // GiveNull looks the model up without making one, so it has to exist by now for the test to go
    // on.
    auto* selection = ModelRegistry::get<OutputSelectionModel>(OutputSelectionSingleModelKind,
                                                               IfMissing::GiveNull);
    ASSERT_NE(nullptr, selection);
    // The capture-history group: its report and the dataset reports.
    selection->setData(selection->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    // Checking the group's row has checked the outputs below it, so this list holds the kinds the
    // export is about to write.
    const QList<int> reports = selection->selectedReports();
    ASSERT_FALSE(reports.isEmpty());
    window->onExportRequested(prefix);
    EXPECT_EQ(QStringLiteral("Reports Created"), prompter.messages().last());
    for (int kind : reports) {
        SorelReport* report = ReportRegistry::get(kind, IfMissing::GiveNull);
        ASSERT_NE(nullptr, report);
        // The reports stay in the registry after the export, so their text can be compared with
        // the files: HTML in UTF-8 plus a newline, the same form Save As writes.
        EXPECT_EQ((report->html() + QLatin1Char('\n')).toUtf8(),
                  contents(prefix + QLatin1Char('_') + report->shortName + ".rtf"));
    }

    // A plain file now stands where the export needs a folder, so the folder cannot be made and no
    // report can be written below it.
    QFile blocker(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window->onExportRequested(folder.filePath(QStringLiteral("file/paired_per_tag")));
    const QString text = prompter.messages().last();
    EXPECT_TRUE(text.startsWith(QStringLiteral("These files could not be written:\n")))
        << text.toStdString();
    EXPECT_NE(QStringLiteral("Reports Created"), text);
    EXPECT_EQ(QMessageBox::Critical, prompter.asked.last().icon);
}

// The export draws an image of every site on the plot the mixing panel shows; right after it
// the panel shows its own site again. An image that cannot be written is named in the box.
TEST_F(ReportExportTest, ExportLeavesTheMixingPanelOnItsSiteAndNamesUnwrittenImages)
{
    window->navItem(SorelWindow::ViewMixingNav)->trigger();
    auto* panel = qobject_cast<MixingWidget*>(window->subWindowWidget(SorelWindow::MixingWindow));
    ASSERT_NE(nullptr, panel);
    auto* plot = dynamic_cast<MixingPlot*>(PlotRegistry::get(MixingPlotKind, IfMissing::GiveNull));
    // The panel and the registry share one plot object. Drawing other sites for the export
    // therefore changes what the panel shows, unless the site is put back afterwards.
    ASSERT_EQ(panel->plot(), plot);
    const QString title = plot->title().text();
    const int site = plot->siteId();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Mixing at "))) << title.toStdString();
    ASSERT_NE(-1, site);

    auto* selection =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionSingleModelKind, IfMissing::Create);
    ASSERT_NE(nullptr, selection);
    // Only the leaf of the mixing plot is checked, not its group, which would bring its other
    // outputs along. The model is walked on both levels because the position of the leaf is not
    // fixed here.
    for (int group = 0; group < selection->rowCount(); ++group) {
        const QModelIndex parent = selection->index(group, 0);
        for (int row = 0; row < selection->rowCount(parent); ++row) {
            const QModelIndex leaf = selection->index(row, 0, parent);
            auto* item = static_cast<OutputSelectionItem*>(selection->item(leaf));
            if (item->outputType() == PlotOutput && item->outputId() == MixingPlotKind)
                selection->setData(leaf, Qt::Checked, Qt::CheckStateRole);
        }
    }
    ASSERT_EQ(QList<int>{MixingPlotKind}, selection->selectedPlots());

    QTemporaryDir folder;
    const QString locked = folder.filePath(QStringLiteral("locked"));
    {
        // The guard covers just this one export and goes at the end of the block, before the
        // temporary folder has to be removed.
        const sorel_test::ReadOnlyFolder readOnly(locked);
        window->onExportRequested(locked + QStringLiteral("/paired_per_tag"));
    }
    const QString text = prompter.messages().last();
    EXPECT_EQ(QMessageBox::Critical, prompter.asked.last().icon);
    // The mixing plot is the only output chosen, so the first file named right after the heading
    // has to be one of its images.
    EXPECT_TRUE(text.startsWith(QStringLiteral("These files could not be written:\n") + locked +
                                QStringLiteral("/paired_per_tag_Mixing_")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nWhy the first could not be written: Permission "
                                             "denied")))
        << text.toStdString();
    // A failed export has to restore the site as well; the same two checks follow the successful
    // one below.
    EXPECT_EQ(title, plot->title().text());
    EXPECT_EQ(site, plot->siteId());

    window->onExportRequested(folder.filePath(QStringLiteral("paired_per_tag")));
    EXPECT_EQ(QStringLiteral("Reports Created"), prompter.messages().last());
    EXPECT_FALSE(QDir(folder.path()).entryList({QStringLiteral("*_Mixing_*.png")}).isEmpty());
    EXPECT_EQ(title, plot->title().text());
    EXPECT_EQ(site, plot->siteId());
}

// An export of more files than the box names (a study of nine sites, every output chosen) into
// a folder it cannot make: the box names the first ten files and counts the others, the whole
// list in its details, and both say why the first could not be written.
TEST_F(ReportExportTest, AnUnwritableExportOfManyFilesNamesTheFirstTenAndCountsTheOthers)
{
    ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, dataFile("app/paired_nine_sites.csv")));
    ASSERT_TRUE(waitForIdle());
    auto* selection =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionSingleModelKind, IfMissing::Create);
    ASSERT_NE(nullptr, selection);
    // Checking every group takes in all outputs, plots included, as the next check confirms.
    for (int group = 0; group < selection->rowCount(); ++group)
        selection->setData(selection->index(group, 0), Qt::Checked, Qt::CheckStateRole);
    ASSERT_TRUE(selection->selectedPlots().contains(MixingPlotKind));

    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The prefix leads through a plain file, so every single file fails, and for the same reason:
    // "Not a directory".
    const QString prefix = blocker.fileName() + QStringLiteral("/paired_nine_sites");
    window->onExportRequested(prefix);

    const auto& box = prompter.asked.last();
    EXPECT_EQ(QMessageBox::Critical, box.icon);
    EXPECT_EQ(QStringLiteral("Report Generator"), box.title);
    const QString why = QStringLiteral("Why the first could not be written: Not a directory");
    QStringList files = box.details.split(QLatin1Char('\n'));
    // The details carry the file names, one per line, and the reason last. Taking that line off
    // here leaves only names in files, which the counts below rely on.
    ASSERT_EQ(why, files.takeLast()) << box.details.toStdString();
    // One image per site: nine sites give nine names.
    EXPECT_EQ(9, files.filter(QStringLiteral("_Mixing_")).size()) << box.details.toStdString();
    ASSERT_GT(files.size(), 10);
    for (const QString& file : files)
        EXPECT_TRUE(file.startsWith(prefix + QLatin1Char('_'))) << file.toStdString();
    // The box text is rebuilt line by line: heading, ten names, the count of the others, the
    // reason. With 23 files, for example, it would be 13 lines long and its count line would read
    // "... and 13 more."
    const QStringList lines = QStringList{QStringLiteral("These files could not be written:")} +
                              files.mid(0, 10) +
                              QStringList{QStringLiteral("... and %1 more.").arg(files.size() - 10),
                                          why};
    EXPECT_EQ(lines, box.text.split(QLatin1Char('\n')));
}
