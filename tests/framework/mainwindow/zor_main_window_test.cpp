// The main-window base: menus and their insertion points, docks, the
// registries of sub-windows, reports and navigation items (and who deletes
// what), runner feedback in the progress dialog and output pane, the close
// guard and the absent updater.
#include "framework/jobs/ThreadRunnable.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/NavPanelModel.h"
#include "framework/mainwindow/NavPanelView.h"
#include "framework/mainwindow/ZorMainWindow.h"
#include "framework/report/QtRTextWidget.h"
#include "framework/report/QtReport.h"
#include "tests/support/Latch.h"
#include "tests/support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using zor::NavPanelItem;
using zor::OutputDockWidget;
using zor::ZorMainWindow;

namespace {

// The tests play the application: their own ids are application numbers.
zor::MenuKey menuId(int n)
{
    return zor::MenuKey::application(n);
}
zor::ActionKey actionId(int n)
{
    return zor::ActionKey::application(n);
}
zor::DockKey dockId(int n)
{
    return zor::DockKey::application(n);
}
zor::NavItemKey navId(int n)
{
    return zor::NavItemKey::application(n);
}
zor::SubWindowKey subWindowKey(int n)
{
    return zor::SubWindowKey::application(n);
}

// Re-exports base members so that tests can call them directly, and records what arrives at two
// virtual methods. The using lines for out and onNavItemDoubleClicked also matter for lookup: the
// overrides declared here would otherwise hide the base's other overloads, such as out(text) and
// the one taking a model index.
class TestWindow : public ZorMainWindow {
public:
    TestWindow() : ZorMainWindow(nullptr, "Sorel") {}

    using ZorMainWindow::err;
    using ZorMainWindow::heading;
    using ZorMainWindow::onNavItemDoubleClicked;
    using ZorMainWindow::onProgressCanceled;
    using ZorMainWindow::onRunBusy;
    using ZorMainWindow::onRunComplete;
    using ZorMainWindow::onRunProgressStatus;
    using ZorMainWindow::onRunStatus;
    using ZorMainWindow::onRunTerminated;
    using ZorMainWindow::onRunWarning;
    using ZorMainWindow::out;
    using ZorMainWindow::setRunProgress;
    using ZorMainWindow::updateNav;
    using ZorMainWindow::warn;

    // Does not call the base. Tests enter through the overload taking a model index or through
    // trigger(), and an activation of an enabled item with an id ends up here.
    void onNavItemDoubleClicked(int id) override { activatedIds.append(id); }
    void out(const QString& text, OutputDockWidget::OutputType type) override
    {
        // The type is stored as an int so that expected lists can use plain numbers. The base call
        // below still has to happen, because paragraphs() reads the pane and not this list.
        written.append({text, int(type)});
        ZorMainWindow::out(text, type);
    }

    QList<int> activatedIds;
    QList<QPair<QString, int>> written;
};

// A job whose work is a lambda. The runner executes run() on its worker thread, so body must be
// set before start(), and whatever it captures by reference must outlive the run.
class ScriptedJob : public zor::ThreadRunnable {
public:
    explicit ScriptedJob(zor::ThreadRunner* runner) : ThreadRunnable(runner) {}
    std::function<void(ScriptedJob&)> body;
    void run() override
    {
        // Calling an empty std::function would throw, so a job without a body just returns.
        if (body)
            body(*this);
    }
};

// Runs until released or canceled, with a bound so that no test can hang.
void waitForRelease(ScriptedJob& job, const std::atomic<bool>& release)
{
    // Counted on the steady clock, so a change of the system time can neither stretch nor cut the
    // bound.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The flag is atomic because the test sets it on its own thread while the worker polls here
    // every 2 ms. Cancellation is noticed just as quickly.
    while (!release && !job.isCanceled() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The smallest report that has content. It gets no runner, so a test that wants the text calls
// run() itself; one that only looks at ownership can leave the document empty.
class SampleReport : public zor::QtReport {
public:
    SampleReport() : QtReport(1, nullptr) {}

protected:
    void writeDocument() override { QTextCursor(document()).insertText(QStringLiteral("text")); }
};

// Separators come out as "--", so an expected list shows the grouping as well as the order.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// Reads the output pane back as one string per line. Empty blocks are skipped because even an
// untouched QTextDocument contains one, so a silent pane gives an empty list.
QStringList paragraphs(const ZorMainWindow& window)
{
    QStringList texts;
    const QTextDocument* document = window.outputDock()->textEdit()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty())
            texts.append(block.text());
    return texts;
}

// Walks back over trailing empty blocks to the last line with text and returns the format of its
// first fragment. Something must have been written first, or there is no fragment to read.
QTextCharFormat lastParagraphFormat(const ZorMainWindow& window)
{
    const QTextDocument* document = window.outputDock()->textEdit()->document();
    QTextBlock block = document->lastBlock();
    while (block.isValid() && block.text().isEmpty())
        block = block.previous();
    return block.begin().fragment().charFormat();
}

} // namespace

TEST(ZorMainWindow, ConstructionBuildsTheWholeWindow)
{
    TestWindow window;
    EXPECT_EQ(window.title(), QStringLiteral("Sorel"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sorel"));
    EXPECT_EQ(window.objectName(), QStringLiteral("Sorel"));
    // A closed window deletes itself, so a test that closes one has to create it on the heap.
    EXPECT_TRUE(window.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window.centralWidget(), window.mdiArea());
    EXPECT_EQ(window.mdiArea()->background().style(), Qt::LinearGradientPattern);
    EXPECT_EQ(window.activeSubWindowId(), std::nullopt);

    ASSERT_NE(window.progressDialog(), nullptr);
    EXPECT_EQ(window.progressDialog()->parent(), &window);
    EXPECT_EQ(window.progressDialog()->windowTitle(), QStringLiteral("Sorel"));
    EXPECT_FALSE(window.progressDialog()->isVisible());
    ASSERT_NE(window.runner(), nullptr);
    EXPECT_FALSE(window.runner()->isRunning());

    // The root carries two separate switches, the action's own isEnabled() and the item's
    // isItemEnabled(), and both start off.
    NavPanelItem* root = window.rootNavItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->itemText(), QStringLiteral("root"));
    EXPECT_EQ(root->type, int(zor::NavWindowItem));
    EXPECT_FALSE(root->isEnabled());
    EXPECT_FALSE(root->isItemEnabled());
    EXPECT_EQ(window.navView()->model(), window.navModel());
    EXPECT_EQ(window.navView()->contextMenuPolicy(), Qt::CustomContextMenu);
    // The root is the invisible parent of the top-level rows and not a row itself, so a fresh
    // model counts none.
    EXPECT_EQ(window.navModel()->rowCount(), 0);
}

TEST(ZorMainWindow, StandardMenusAndActions)
{
    TestWindow window;
    QStringList bar;
    for (const QAction* action : window.menuBar()->actions())
        bar.append(action->text());
    EXPECT_EQ(bar, (QStringList{"&File", "&View", "&Window", "&Help"}));
    EXPECT_EQ(actionTexts(window.menu(ZorMainWindow::FileMenu)),
              (QStringList{"Save", "Save as", "Print preview", "Print", "--", "Exit"}));
    EXPECT_EQ(actionTexts(window.menu(ZorMainWindow::ViewMenu)),
              (QStringList{"Navigation Panel", "Output"}));
    EXPECT_EQ(actionTexts(window.menu(ZorMainWindow::WindowMenu)),
              (QStringList{"Tile Windows", "Cascade Windows", "Close All"}));
    EXPECT_EQ(actionTexts(window.menu(ZorMainWindow::HelpMenu)), QStringList{"About"});

    // Pins the numeric value of each standard action to its text, so renumbering the enum fails
    // here. The value 2 is left out because no action has it.
    const QPair<int, const char*> ids[] = {
        {0, "Exit"},    {1, "About"},           {3, "Print"},     {4, "Print preview"}, {5, "Save"},
        {6, "Save as"}, {7, "Cascade Windows"}, {8, "Close All"}, {9, "Tile Windows"}};
    for (const auto& id : ids) {
        const auto standard = static_cast<ZorMainWindow::StandardAction>(id.first);
        ASSERT_NE(window.action(standard), nullptr) << id.first;
        EXPECT_EQ(window.action(standard)->text(), QString::fromLatin1(id.second));
    }
    // Values without an entry, 2 in the gap and 4 past the last menu, must look up as null and not
    // as some neighbour.
    EXPECT_EQ(window.action(static_cast<ZorMainWindow::StandardAction>(2)), nullptr);
    EXPECT_EQ(window.menu(static_cast<ZorMainWindow::StandardMenu>(4)), nullptr);
}

TEST(ZorMainWindow, ApplicationActionsGoToTheirInsertionPoints)
{
    TestWindow window;
    // Inserting an action into a menu does not hand over ownership, so the actions are given the
    // window as parent and go with it.
    auto* load = new QAction(QStringLiteral("Load"), &window);
    auto* load2 = new QAction(QStringLiteral("Load 2"), &window);
    // The first insertion brings a separator along. The second lands between the first action and
    // that separator, so the call order is kept and no second separator appears: Load, Load 2,
    // "--", Save.
    window.insertMenuAction(window.menu(ZorMainWindow::FileMenu), load);
    window.insertMenuAction(window.menu(ZorMainWindow::FileMenu), load2);
    EXPECT_EQ(actionTexts(window.menu(ZorMainWindow::FileMenu)),
              (QStringList{"Load", "Load 2", "--", "Save", "Save as", "Print preview", "Print",
                           "--", "Exit"}));

    window.insertMenuAction(window.menu(ZorMainWindow::HelpMenu),
                            new QAction(QStringLiteral("Manual"), &window));
    EXPECT_EQ(actionTexts(window.menu(ZorMainWindow::HelpMenu)),
              (QStringList{"Manual", "--", "About"}));

    // In this menu the insertion point lies after the standard entries, so the reports follow
    // Close All and the separator ends up last.
    window.insertMenuAction(window.menu(ZorMainWindow::WindowMenu),
                            new QAction(QStringLiteral("Report 1"), &window));
    window.insertMenuAction(window.menu(ZorMainWindow::WindowMenu),
                            new QAction(QStringLiteral("Report 2"), &window));
    EXPECT_EQ(actionTexts(window.menu(ZorMainWindow::WindowMenu)),
              (QStringList{"Tile Windows", "Cascade Windows", "Close All", "Report 1", "Report 2",
                           "--"}));

    // Here the action is simply the last entry; only the end of the list is checked.
    window.insertMenuAction(window.menu(ZorMainWindow::ViewMenu),
                            new QAction(QStringLiteral("Toolbar"), &window));
    EXPECT_EQ(actionTexts(window.menu(ZorMainWindow::ViewMenu)).last(), QStringLiteral("Toolbar"));
}

TEST(ZorMainWindow, MenusAreAddedBeforeOthersOrAppended)
{
    TestWindow window;
    // The third argument names the menu to stand in front of. Help is registered, so Study goes
    // before it; 99 in the next call is not, so Tools goes to the end of the bar.
    QMenu* study = window.addMenu(menuId(10), QStringLiteral("&Study"), ZorMainWindow::HelpMenu);
    QMenu* tools = window.addMenu(menuId(11), QStringLiteral("&Tools"), menuId(99));
    EXPECT_EQ(window.menu(menuId(10)), study);
    QStringList bar;
    for (const QAction* action : window.menuBar()->actions())
        bar.append(action->text());
    EXPECT_EQ(bar, (QStringList{"&File", "&View", "&Window", "&Study", "&Help", "&Tools"}));

    // A submenu is found through the menu of its parent's last action. With an unknown parent, 42
    // below, nothing is created and the result is null.
    QMenu* recent = window.addSubMenu(menuId(10), menuId(12), QStringLiteral("Recent"));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(study->actions().last()->menu(), recent);
    EXPECT_EQ(window.addSubMenu(menuId(42), menuId(13), QStringLiteral("none")), nullptr);

    QAction* compute = window.addAction(menuId(11), actionId(20), QStringLiteral("Compute"));
    ASSERT_NE(compute, nullptr);
    EXPECT_EQ(tools->actions(), QList<QAction*>{compute});
    EXPECT_EQ(window.action(actionId(20)), compute);
    // A failed addAction must leave no trace: the id 21 it was given still looks up as null
    // afterwards.
    EXPECT_EQ(window.addAction(menuId(42), actionId(21), QStringLiteral("none")), nullptr);
    EXPECT_EQ(window.action(actionId(21)), nullptr);

    window.setActionEnabled(actionId(20), false);
    EXPECT_FALSE(compute->isEnabled());
    window.setActionEnabled(actionId(20), true);
    EXPECT_TRUE(compute->isEnabled());
    window.setActionEnabled(actionId(77), false); // never registered: nothing
}

TEST(ZorMainWindow, DocksAreRegisteredAndToggleTogether)
{
    TestWindow window;
    // The window has to be shown, because a child widget reports isVisible() as false while its
    // window is hidden, and the checks for visible docks would then fail.
    window.show();
    QDockWidget* nav = window.dockWidget(ZorMainWindow::NavigationDock);
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->windowTitle(), QStringLiteral("Navigation Panel"));
    EXPECT_EQ(nav->widget(), window.navView());
    EXPECT_EQ(window.dockWidgetArea(nav), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window.dockWidget(ZorMainWindow::OutputDock), window.outputDock());
    EXPECT_EQ(window.dockWidgetArea(window.outputDock()), Qt::BottomDockWidgetArea);
    EXPECT_EQ(window.dockWidget(dockId(5)), nullptr);

    auto* extra = new QDockWidget(QStringLiteral("Extra"), &window);
    // Passing a key registers the dock as well as placing it, which is why setDocksVisible() below
    // reaches this one along with the two built-in docks.
    window.addDockWidget(Qt::RightDockWidgetArea, extra, dockId(2));
    EXPECT_EQ(window.dockWidget(dockId(2)), extra);
    window.setDocksVisible(false);
    EXPECT_FALSE(nav->isVisible());
    EXPECT_FALSE(window.outputDock()->isVisible());
    EXPECT_FALSE(extra->isVisible());
    window.setDocksVisible(true);
    EXPECT_TRUE(nav->isVisible());
    EXPECT_TRUE(extra->isVisible());
}

TEST(ZorMainWindow, SubWindowRegistry)
{
    TestWindow window;
    window.show();
    // QPointer turns null when its object is deleted, which lets the test see the moment at which
    // the sub-window and its widget go.
    QPointer<QWidget> panel = new QWidget();
    QPointer<QMdiSubWindow> sub = window.createSubWindow(subWindowKey(3), panel);
    ASSERT_FALSE(sub.isNull());
    EXPECT_EQ(window.subWindow(subWindowKey(3)), sub.data());
    EXPECT_EQ(window.subWindowWidget(subWindowKey(3)), panel.data());
    EXPECT_EQ(sub->widget(), panel.data());
    // Creating does not show: the sub-window stays hidden until showSubWindow(). Without
    // WA_DeleteOnClose a close only hides it, so the registered pointer stays good for the next
    // show.
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(sub->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window.subWindowId(sub), subWindowKey(3));

    // A second sub-window under a registered id changes nothing.
    auto stray = std::make_unique<QMdiSubWindow>();
    // The refused sub-window is neither registered nor put into the area, so it still belongs to
    // the unique_ptr. Had the window adopted it, it would have two owners.
    window.addSubWindow(subWindowKey(3), stray.get());
    EXPECT_EQ(window.subWindow(subWindowKey(3)), sub.data());
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window.subWindowId(stray.get()), std::nullopt);
    EXPECT_EQ(window.subWindowId(nullptr), std::nullopt);

    window.showSubWindow(subWindowKey(3), false);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(panel->isVisible());
    sub->close(); // hidden, not deleted
    QApplication::processEvents();
    EXPECT_FALSE(sub.isNull());
    // The second argument asks for a modal window, and a sub-window closed earlier can be shown
    // again this way.
    window.showSubWindow(subWindowKey(3), true);
    EXPECT_EQ(sub->windowModality(), Qt::WindowModal);
    window.hideSubWindow(subWindowKey(3));
    EXPECT_FALSE(sub->isVisible());

    // Unknown ids: nothing happens.
    EXPECT_EQ(window.subWindow(subWindowKey(8)), nullptr);
    EXPECT_EQ(window.subWindowWidget(subWindowKey(8)), nullptr);
    window.showSubWindow(subWindowKey(8), false);
    window.hideSubWindow(subWindowKey(8));
    window.removeSubWindow(subWindowKey(8));

    // Removal deletes the sub-window together with the widget inside it and takes it out of both
    // the registry and the area's list.
    window.removeSubWindow(subWindowKey(3));
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(window.subWindow(subWindowKey(3)), nullptr);
    EXPECT_TRUE(window.mdiArea()->subWindowList().isEmpty());
}

TEST(ZorMainWindow, ActivatingASubWindowRecordsItsId)
{
    TestWindow window;
    window.show();
    QMdiSubWindow* sub = window.createSubWindow(subWindowKey(4), new QWidget());
    window.showSubWindow(subWindowKey(4), false);
    // Made active through the area itself, so the id known to the window and the pointer it
    // returns have to agree with what the area considers active.
    window.mdiArea()->setActiveSubWindow(sub);
    EXPECT_EQ(window.activeSubWindowId(), subWindowKey(4));
    EXPECT_EQ(window.activeSubWindow(), sub);
}

TEST(ZorMainWindow, RecreatingASubWindowReplacesTheEarlierOne)
{
    TestWindow window;
    QPointer<QWidget> first = new QWidget();
    QPointer<QMdiSubWindow> earlier = window.createSubWindow(subWindowKey(1), first);
    QPointer<QWidget> second = new QWidget();
    // Key 1 is used again. No events are processed before the checks, so the earlier sub-window
    // and its widget must be deleted during this call and not merely scheduled for it.
    QPointer<QMdiSubWindow> replacement = window.createSubWindow(subWindowKey(1), second);
    EXPECT_TRUE(earlier.isNull());
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window.subWindow(subWindowKey(1)), replacement.data());
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 1);

    // The same widget moved into a new sub-window survives the old one.
    QPointer<QMdiSubWindow> again = window.createSubWindow(subWindowKey(1), second);
    EXPECT_TRUE(replacement.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(again->widget(), second.data());
    EXPECT_EQ(window.subWindowWidget(subWindowKey(1)), second.data());
}

TEST(ZorMainWindow, ReportWindowsAndTheirOwnership)
{
    TestWindow window;
    QPointer<SampleReport> report = new SampleReport();
    // Without a runner the report is run on this thread, so the document has its text before a
    // window shows it.
    report->run();
    window.setReport(9, report);
    EXPECT_EQ(window.report(9), report.data());
    EXPECT_EQ(window.report(10), nullptr);
    // setReport() registers the report alone. The sub-window for it exists only after
    // addReportWindow().
    EXPECT_EQ(window.reportSubWindow(9), nullptr);

    // Two number ranges meet here: 15 is the key of the sub-window and 9 the id of the report.
    // isReportWindow() takes the first, report() and closeReport() the second.
    QPointer<QMdiSubWindow> sub = window.addReportWindow(subWindowKey(15), 9, report);
    QPointer<QWidget> text = report->textWidget();
    EXPECT_EQ(sub->widget(), text.data());
    EXPECT_EQ(window.reportSubWindow(9), sub.data());
    EXPECT_TRUE(window.isReportWindow(subWindowKey(15)));
    EXPECT_FALSE(window.isReportWindow(subWindowKey(16)));
    EXPECT_EQ(report->textWidget()->textEdit()->toPlainText(), QStringLiteral("text"));

    window.closeReport(42); // never registered: nothing
    EXPECT_FALSE(report.isNull());

    // One call deletes the report, its text widget and its sub-window, and afterwards the lookups
    // by report id and by sub-window key both come back empty.
    window.closeReport(9);
    EXPECT_TRUE(report.isNull());
    EXPECT_TRUE(text.isNull());
    EXPECT_TRUE(sub.isNull());
    EXPECT_EQ(window.report(9), nullptr);
    EXPECT_EQ(window.reportSubWindow(9), nullptr);
    EXPECT_FALSE(window.isReportWindow(subWindowKey(15)));
}

// Covers a report that is deleted from outside while the window still has it registered. The
// window must notice this by itself, since nobody calls closeReport() beforehand.
TEST(ZorMainWindow, AReportDeletedByItsOtherOwnerDropsOut)
{
    TestWindow window;
    auto* report = new SampleReport();
    window.setReport(2, report);
    QPointer<QMdiSubWindow> sub = window.addReportWindow(subWindowKey(20), 2, report);
    delete report; // as a registry clearing its reports does
    EXPECT_EQ(window.report(2), nullptr);
    // The sub-window outlives the report but is left empty, because the text widget went with the
    // report. Nothing may keep pointing to that widget.
    ASSERT_FALSE(sub.isNull());
    EXPECT_EQ(sub->widget(), nullptr);
    EXPECT_EQ(window.subWindowWidget(subWindowKey(20)), nullptr);
    // Still has work to do with the report gone: the link from report id 2 to its sub-window must
    // have survived, or the empty sub-window would stay behind.
    window.closeReport(2);
    EXPECT_TRUE(sub.isNull());
}

// A report whose run writes its own member until canceled (20 s at most).
class RunningReport : public zor::QtReport {
public:
    explicit RunningReport(zor::ThreadRunner* runner) : QtReport(1, runner) {}
    // Opened on the worker thread once the run is inside writeDocument().
    sorel_test::Latch started;
    // Both pointers lead to flags owned by the test, because the report is already deleted when
    // they are read. They must be set before the run starts, since writeDocument() uses them
    // without a null check.
    std::atomic<bool>* ended = nullptr;
    std::atomic<bool>* sawCancel = nullptr;

protected:
    void writeDocument() override
    {
        started.open();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!isCanceled() && std::chrono::steady_clock::now() < end) {
            // Touching a member on each pass is the point of this report: if it were deleted
            // during the run, this would write into freed memory.
            lines_.push_back(QStringLiteral("line"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        *sawCancel = isCanceled();
        *ended = true;
    }

private:
    QStringList lines_;
};

TEST(ZorMainWindow, ClosingARunningReportEndsItsRunBeforeDeletingIt)
{
    TestWindow window;
    std::atomic<bool> ended{false};
    std::atomic<bool> sawCancel{false};
    QPointer<RunningReport> report = new RunningReport(window.runner());
    report->ended = &ended;
    report->sawCancel = &sawCancel;
    window.setReport(3, report);
    window.addReportWindow(subWindowKey(30), 3, report);
    window.runner()->setRunnable(report);
    window.runner()->start();
    // Makes sure the close comes in the middle of the run and not before the thread got to it. The
    // 10 s limit is below the 20 s the run would last by itself.
    ASSERT_TRUE(report->started.waitFor(std::chrono::seconds(10)));
    // Has to cancel the run, wait for its end and only then delete the report.
    window.closeReport(3);
    EXPECT_TRUE(report.isNull());
    // The flags are written at the very end of the run. Finding ended set right after
    // closeReport() shows that it waited, and sawCancel shows that the run stopped on request and
    // not at its time limit.
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(window.runner()->isFinished());
}

TEST(ZorMainWindow, CloseAllEmptiesEveryRegistry)
{
    TestWindow window;
    QPointer<SampleReport> a = new SampleReport();
    QPointer<SampleReport> b = new SampleReport();
    window.setReport(1, a);
    window.setReport(2, b);
    window.addReportWindow(subWindowKey(11), 1, a);
    window.addReportWindow(subWindowKey(12), 2, b);
    QPointer<QMdiSubWindow> panel = window.createSubWindow(subWindowKey(3), new QWidget());
    // Two report windows and one plain panel are open, so both kinds have to go, including the
    // reports behind the windows.
    window.closeAll();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(window.mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(window.subWindow(subWindowKey(11)), nullptr);
}

TEST(ZorMainWindow, WindowDataIsKeptById)
{
    TestWindow window;
    // The data is kept as a bare pointer, and a local variable can serve because the window
    // returns it and does not take ownership. An id without data gives null.
    int plot = 0;
    window.setWindowData(3, &plot);
    EXPECT_EQ(window.windowData(3), &plot);
    EXPECT_EQ(window.windowData(4), nullptr);
}

TEST(ZorMainWindow, NavigationItemsReachTheApplicationOnlyWhenEnabled)
{
    TestWindow window;
    // With a null parent the item goes below the root. Its children become rows 0 (Load), 1
    // (Report) and 2 (Hidden), which the indexes further down rely on.
    NavPanelItem* section =
        window.addNavItem(navId(1), zor::NavSectionItem, QStringLiteral("Data"), nullptr, nullptr);
    NavPanelItem* load =
        window.addNavItem(navId(2), zor::NavWindowItem, QStringLiteral("Load"), section, nullptr);
    NavPanelItem* report =
        window.addNavItem(navId(3), zor::NavReportItem, QStringLiteral("Report"), section, nullptr);
    NavPanelItem* hidden = window.addNavItem(navId(4), zor::NavCommandItem,
                                             QStringLiteral("Hidden"), section, nullptr);

    EXPECT_EQ(window.navItem(navId(2)), load);
    EXPECT_EQ(window.navItem(navId(99)), nullptr);
    EXPECT_FALSE(section->isEnabled());
    EXPECT_FALSE(section->isItemEnabled());
    EXPECT_EQ(section->parentItem(), window.rootNavItem());

    zor::NavPanelModel* model = window.navModel();
    const QModelIndex sectionIndex = model->index(0, 0);
    // Five double-clicks follow: the section, Load, Report after it was disabled, Hidden with its
    // own flag off, and an invalid index. Only Load may get through, so the recorded list is just
    // 2.
    window.onNavItemDoubleClicked(sectionIndex);
    window.onNavItemDoubleClicked(model->index(0, 0, sectionIndex));
    window.setNavItemEnabled(navId(3), false);
    window.onNavItemDoubleClicked(model->index(1, 0, sectionIndex));
    hidden->setItemEnabled(false);
    // Turns on the action while the item flag remains off. One of the two being off is enough to
    // block activation.
    hidden->setEnabled(true); // own flag still off
    window.onNavItemDoubleClicked(model->index(2, 0, sectionIndex));
    window.onNavItemDoubleClicked(QModelIndex());
    EXPECT_EQ(window.activatedIds, QList<int>{2});

    window.setNavItemEnabled(navId(3), true);
    EXPECT_TRUE(report->isEnabled());
    // Triggering takes the same route as a double-click, so id 3 is added after the 2 recorded
    // earlier.
    report->trigger(); // as its menu entry would
    EXPECT_EQ(window.activatedIds, (QList<int>{2, 3}));
    window.setNavItemEnabled(navId(99), false); // never registered: nothing
}

TEST(ZorMainWindow, DoubleClickInTheViewActivatesTheItem)
{
    TestWindow window;
    window.addNavItem(navId(7), zor::NavCommandItem, QStringLiteral("Compute"), nullptr, nullptr);
    window.resize(800, 600);
    window.show();
    // The row's rectangle is needed for the click position, so the window must be on screen and
    // laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    zor::NavPanelView* view = window.navView();
    const QRect rect = view->visualRect(window.navModel()->index(0, 0));
    ASSERT_TRUE(rect.isValid());
    // Separates two failures: a count of 0 means the view never saw the double-click, while a
    // count of 1 with no id means the window did not act on it.
    QSignalSpy viewSpy(view, &QAbstractItemView::doubleClicked);
    // For widgets QTest sends the double-click alone, without the press.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_EQ(viewSpy.count(), 1);
    // A single entry also shows that the plain click before the double-click did not activate the
    // item.
    EXPECT_EQ(window.activatedIds, QList<int>{7});
}

TEST(ZorMainWindow, NavigationItemsCanStandInMenusAndCallSlots)
{
    TestWindow window;
    QMenu* menu = window.addMenu(menuId(10), QStringLiteral("&Run"), ZorMainWindow::HelpMenu);
    // A check box makes a handy receiver, since its toggle() slot leaves a state that can be read
    // back.
    QCheckBox receiver;
    // createNavItem() takes no id, so activation has nothing to report to the application and goes
    // to the given slot. As a menu was passed, the same item also appears there as an action.
    NavPanelItem* toggle = window.createNavItem(zor::NavCommandItem, QStringLiteral("Toggle"),
                                                nullptr, menu, &receiver, SLOT(toggle()));
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(menu->actions(), QList<QAction*>{toggle});
    window.onNavItemDoubleClicked(window.navModel()->indexOf(toggle));
    EXPECT_TRUE(receiver.isChecked());
    EXPECT_TRUE(window.activatedIds.isEmpty()); // not a mapped item

    // With neither receiver nor slot there is nothing to call, so the item starts disabled on both
    // switches.
    NavPanelItem* inert = window.createNavItem(zor::NavCommandItem, QStringLiteral("Inert"),
                                               nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(inert->isEnabled());
    EXPECT_FALSE(inert->isItemEnabled());

    // An item with an id can stand in a menu too, and choosing it there reports that id just as
    // the panel does.
    NavPanelItem* settings =
        window.addNavItem(navId(5), zor::NavWindowItem, QStringLiteral("Settings"), nullptr, menu);
    EXPECT_EQ(menu->actions().last(), settings);
    menu->actions().last()->trigger(); // chosen from the menu
    EXPECT_EQ(window.activatedIds, QList<int>{5});
}

TEST(ZorMainWindow, ClearedNavigationItemsLookUpNull)
{
    TestWindow window;
    window.addNavItem(navId(1), zor::NavSectionItem, QStringLiteral("Reports"), nullptr, nullptr);
    window.addNavItem(navId(2), zor::NavReportItem, QStringLiteral("Cjs"), window.navItem(navId(1)),
                      nullptr);
    window.addNavItem(navId(3), zor::NavReportItem, QStringLiteral("Modeled"),
                      window.navItem(navId(1)), nullptr);
    QPointer<NavPanelItem> child = window.navItem(navId(2));
    // Puts the view's current index on an item that is about to be deleted, the harder case for
    // removing rows.
    window.navView()->setCurrentIndex(window.navModel()->indexOf(child));

    // Clears what is below the item and not the item itself: the section keeps its id and ends
    // with 0 rows, while its children are deleted and their ids forgotten.
    window.clearNavItem(navId(1));
    window.clearNavItem(navId(42)); // never registered: nothing
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(window.navItem(navId(2)), nullptr);
    EXPECT_EQ(window.navItem(navId(3)), nullptr);
    EXPECT_NE(window.navItem(navId(1)), nullptr);
    EXPECT_EQ(window.navModel()->rowCount(window.navModel()->index(0, 0)), 0);
    // The id now belongs to a deleted item. Both calls must treat it like one that was never
    // registered and not reach for the old pointer.
    window.setNavItemEnabled(navId(2), false);
    window.clearNavItem(navId(2));

    // A new child may reuse the id.
    window.addNavItem(navId(2), zor::NavReportItem, QStringLiteral("Cjs"), window.navItem(navId(1)),
                      nullptr);
    // The recreated item must be the one behind id 2, and its trigger must report once.
    window.navItem(navId(2))->trigger();
    EXPECT_EQ(window.activatedIds, QList<int>{2});
    window.updateNav();
}

TEST(ZorMainWindow, OutputWrappersAllGoThroughTheTypedOut)
{
    TestWindow window;
    window.out(QStringLiteral("plain"));
    window.heading(QStringLiteral("Heading"));
    window.err(QStringLiteral("Error"));
    window.warn(QStringLiteral("Warning"));
    window.onRunStatus(QStringLiteral("Status"));
    window.onRunWarning(QStringLiteral("Careful"));
    window.onRunProgressStatus(QStringLiteral("Progress"));
    // The numbers are the output types: 0 for plain text, status and progress, 1 for warnings, 2
    // for errors and 3 for headings. A wrapper that wrote to the pane directly would be missing
    // from this list.
    const QList<QPair<QString, int>> expected = {{"plain", 0},   {"Heading", 3}, {"Error", 2},
                                                 {"Warning", 1}, {"Status", 0},  {"Careful", 1},
                                                 {"Progress", 0}};
    EXPECT_EQ(window.written, expected);
    // A progress status goes to two places, the pane and the dialog's label. The earlier status
    // and warning texts are not what the label shows.
    EXPECT_EQ(window.progressDialog()->labelText(), QStringLiteral("Progress"));
    // One paragraph per call, 7 in all, with the cursor left at the end of the text.
    EXPECT_EQ(paragraphs(window).size(), expected.size());
    EXPECT_TRUE(window.outputDock()->textEdit()->textCursor().atEnd());
}

TEST(ZorMainWindow, ProgressDialogFollowsTheRun)
{
    TestWindow window;
    QProgressDialog* dialog = window.progressDialog();
    // A range of 0 to 0 is how QProgressDialog shows that it is busy without a known length.
    window.onRunBusy();
    EXPECT_EQ(dialog->minimum(), 0);
    EXPECT_EQ(dialog->maximum(), 0);
    // Leaving the busy state needs the range set again: the maximum goes from 0 back to 100, so
    // the value 50 reads as a percentage.
    window.setRunProgress(50);
    EXPECT_EQ(dialog->minimum(), 0);
    EXPECT_EQ(dialog->maximum(), 100);
    EXPECT_EQ(dialog->value(), 50);

    window.showProgress();
    EXPECT_TRUE(dialog->isVisible());
    window.onRunComplete();
    EXPECT_FALSE(dialog->isVisible());

    window.setProgressLabel(QStringLiteral("Updating..."));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Updating..."));
    window.setProgressBusy();
    EXPECT_EQ(dialog->maximum(), 0);

    EXPECT_FALSE(window.runner()->isCanceled());
    // Called directly, without a run, to show that the cancel request is passed on to the runner's
    // flag.
    window.onProgressCanceled();
    EXPECT_TRUE(window.runner()->isCanceled());
    // Cancels the dialog; resetProgress() then clears that state so that the dialog can be used
    // again.
    window.stopProgress();
    EXPECT_TRUE(dialog->wasCanceled());
    window.resetProgress();
    EXPECT_FALSE(dialog->wasCanceled());

    // The flag is still set from the cancel above. Without clearing it, the last check would pass
    // whatever onRunTerminated() does.
    window.runner()->setCanceled(false);
    window.showProgress();
    window.onRunTerminated();
    EXPECT_FALSE(dialog->isVisible());
    // Closing the dialog counts as Cancel; the next run clears the flag.
    EXPECT_TRUE(window.runner()->isCanceled());
}

// A stray Enter (meant for a box that has not come yet) does not cancel a run: the dialog's
// Cancel button, which has the focus, is not its default button. Escape and a click on Cancel
// still cancel.
TEST(ZorMainWindow, EnterDoesNotCancelTheRunEscapeAndTheButtonDo)
{
    const struct {
        const char* name;
        std::function<void(QPushButton*)> press;
        bool cancels;
    } cases[] = {
        {"Return", [](QPushButton* button) { QTest::keyClick(button, Qt::Key_Return); }, false},
        {"Enter", [](QPushButton* button) { QTest::keyClick(button, Qt::Key_Enter); }, false},
        {"Escape", [](QPushButton* button) { QTest::keyClick(button, Qt::Key_Escape); }, true},
        {"click", [](QPushButton* button) { button->click(); }, true},
    };
    // Each case gets a fresh window, because a cancel leaves its mark on both the runner and the
    // dialog and would spoil the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window;
        window.show();
        window.setProgressBusy();
        window.showProgress();
        QProgressDialog* dialog = window.progressDialog();
        // The focus widget belongs to the active window, so the dialog has to be active before it
        // is asked for.
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Taken from the focus and not searched for by type, which proves that the keys really go
        // to the Cancel button.
        auto* cancel = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(nullptr, cancel);
        ASSERT_EQ(dialog, cancel->parent());
        EXPECT_EQ(QStringLiteral("Cancel"), cancel->text());
        EXPECT_FALSE(cancel->isDefault());

        c.press(cancel);
        // Runner flag, dialog flag and visibility must move together: after Escape or a click both
        // flags are set and the dialog is gone, after Return or Enter nothing has changed.
        EXPECT_EQ(c.cancels, window.runner()->isCanceled());
        EXPECT_EQ(c.cancels, dialog->wasCanceled());
        EXPECT_EQ(!c.cancels, dialog->isVisible());
    }
}

TEST(ZorMainWindow, RunnerReportsReachThePaneInOrder)
{
    TestWindow window;
    ScriptedJob job(window.runner());
    // Runs on the worker thread. It mixes status, progress and warning calls, so the pane shows
    // whether the texts keep their order and whether plain progress steps stay out of it.
    job.body = [](ScriptedJob& j) {
        j.status(QStringLiteral("Loading file"));
        j.setProgressTotal(4);
        for (int i = 1; i <= 4; ++i)
            j.setProgress(i);
        j.progressStatus(QStringLiteral("Inserting tags"));
        j.warning(QStringLiteral("Line 4 skipped"));
    };
    window.runner()->setRunnable(&job);
    // Shown by hand, so that the check at the end can tell that finishing the run hid it.
    window.showProgress();
    QSignalSpy complete(window.runner(), &zor::ThreadRunner::runComplete);
    window.runner()->start();
    // The spy records on the worker thread, so the count is final once the thread ended.
    ASSERT_TRUE(window.runner()->wait(10000));
    // The worker's reports are queued for this thread, which was blocked in wait(). They are
    // delivered here, and the pane and the dialog change only now.
    QApplication::processEvents();
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(paragraphs(window),
              (QStringList{"Loading file", "Inserting tags", "Line 4 skipped"}));
    // The last line is the warning, and warnings are written in italics.
    EXPECT_TRUE(lastParagraphFormat(window).fontItalic());
    EXPECT_FALSE(window.progressDialog()->isVisible());
    EXPECT_EQ(window.progressDialog()->labelText(), QStringLiteral("Inserting tags"));
}

TEST(ZorMainWindow, RunnerErrorShowsAPlainTextBoxThenARedLine)
{
    TestWindow window;
    ScriptedJob job(window.runner());
    // Contains tags and backslashes on purpose. Read as rich text the tags would vanish, so the
    // box and the pane must both show the message exactly as given.
    const QString message = QStringLiteral("<b>Line 3</b>: bad date in C:\\data\\fish.csv");
    job.body = [&](ScriptedJob& j) { j.error(message); };
    window.runner()->setRunnable(&job);

    // Keeps the box's format and whether the pane was still empty when it came.
    struct BoxPrompter : sorel_test::ScriptedPrompter {
        const TestWindow* window = nullptr;
        QList<Qt::TextFormat> formats;
        QList<bool> paneEmpty;
        QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            Qt::TextFormat format) override
        {
            // Both facts are noted before the scripted answer is given, at the moment the box
            // would open, so an empty list of written lines proves that the box comes first.
            formats << format;
            paneEmpty << window->written.isEmpty();
            return ScriptedPrompter::message(parent, icon, title, text, buttons, defaultButton,
                                             format);
        }
    } prompter;
    // Both the window pointer and the queued Ok must be in place before the run starts, since
    // message() uses the pointer without a check.
    prompter.window = &window;
    prompter.buttons << QMessageBox::Ok;

    QSignalSpy complete(window.runner(), &zor::ThreadRunner::runComplete);
    window.runner()->start();
    // Succeeds although the box has not been answered yet, so the worker does not wait for the
    // user. The box is handled in the processEvents() that follows.
    ASSERT_TRUE(window.runner()->wait(10000));
    QApplication::processEvents();
    EXPECT_EQ(complete.count(), 1);

    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Sorel"));
    EXPECT_EQ(prompter.asked[0].text, message);
    EXPECT_EQ(prompter.asked[0].icon, QMessageBox::Critical);
    // Asking for plain text explicitly matters, because a message box left to guess would take
    // this message for rich text.
    EXPECT_EQ(prompter.formats, QList<Qt::TextFormat>{Qt::PlainText});
    EXPECT_EQ(prompter.paneEmpty, QList<bool>{true}); // the box comes before the line
    EXPECT_EQ(paragraphs(window), QStringList{message});
    EXPECT_EQ(lastParagraphFormat(window).foreground().color(), QColor(Qt::red));
}

TEST(ZorMainWindow, RefusesToCloseWhileItsRunnerWorks)
{
    // On the heap because a successful close deletes it, and in a QPointer so that the test can
    // see whether that happened.
    QPointer<TestWindow> window = new TestWindow();
    std::atomic<bool> release{false};
    ScriptedJob job(window->runner());
    job.body = [&](ScriptedJob& j) { waitForRelease(j, release); };
    window->runner()->setRunnable(&job);
    window->show();
    window->runner()->start();

    // Comes straight after start(), without waiting for the job to reach its body: a started
    // runner is enough to refuse the close.
    EXPECT_FALSE(window->close());
    // Deletion on close is deferred through the event queue. Delivering such events now shows that
    // the refused close did not leave one waiting.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(paragraphs(*window),
              QStringList{"Program busy, can't exit. Try after computations have finished."});
    EXPECT_EQ(lastParagraphFormat(*window).foreground().color(), QColor(Qt::red));

    // Lets the job return. After the wait the runner is idle, and the same close() that was
    // refused now succeeds.
    release = true;
    ASSERT_TRUE(window->runner()->wait(10000));
    EXPECT_TRUE(window->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()); // the window deletes itself when closed
}

TEST(ZorMainWindow, DeletingTheWindowStopsARunStillGoing)
{
    auto window = std::make_unique<TestWindow>();
    // Stays false for the whole test, so only a cancel or the 20 s limit can end the job.
    std::atomic<bool> never{false};
    // The runner belongs to the window, while the job and the flags belong to the test. They are
    // still alive when reset() ends the run, so the body can write its results.
    ScriptedJob job(window->runner());
    sorel_test::Latch started;
    std::atomic<bool> ended{false};
    std::atomic<bool> sawCancel{false};
    job.body = [&](ScriptedJob& j) {
        started.open();
        waitForRelease(j, never);
        sawCancel = j.isCanceled();
        ended = true;
    };
    window->runner()->setRunnable(&job);
    window->runner()->start();
    // Without this wait the window could be deleted before the body had begun, and the two flags
    // would say nothing about stopping a run.
    ASSERT_TRUE(started.waitFor(std::chrono::seconds(10)));
    window.reset(); // must cancel and wait rather than abort
    // The job ended before the window was gone, and it ended because it was canceled (left
    // alone it runs for 20 s).
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sawCancel);
}

TEST(ZorMainWindow, NoUpdaterBesideTheProgramMeansNoUpdaterAtAll)
{
    // An updater in the working directory is never used.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Creates the decoy under both names and marks it executable, so that neither a platform's
    // file suffix nor a missing permission can be the reason it is passed over.
    for (const char* name : {"updater", "updater.exe"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // The current directory is shared by the whole process. It is put back right after the window
    // is built, so that other tests are not affected and the temporary directory is not in use
    // when it is removed.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TestWindow window;
    QDir::setCurrent(previous);

    EXPECT_FALSE(window.isUpdaterPresent());
    // The path is built from the program's own directory and is reported even though no file is
    // there.
    EXPECT_EQ(window.updaterPath(),
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("updater")));
    // Without an updater the Help menu offers no entry for it, and no process object is created
    // that could start one.
    EXPECT_EQ(actionTexts(window.menu(ZorMainWindow::HelpMenu)), QStringList{"About"});
    EXPECT_TRUE(window.findChildren<QProcess*>().isEmpty());
}
