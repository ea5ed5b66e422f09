// The multi-run wizard through the prompter: what its pages show, Run storing the choices and
// starting the loop, Cancel bringing the stored choices back.
#include "MultiRunTest.h"

#include "app/multirun/AttributeGroupSelectionPage.h"
#include "app/multirun/MultiRunController.h"
#include "app/multirun/MultiRunWizard.h"
#include "app/multirun/ReportSelectionPage.h"
#include "app/multirun/ReviewPage.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "reports/export/SorelExporter.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "tests/support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace sorel;
using multi_run_wizard::AttributeGroupSelectionPage;
using multi_run_wizard::MultiRunWizard;
using multi_run_wizard::ReportSelectionPage;

namespace {

// Fixture for the wizard tests: a real controller over a recording host, with a scripted prompter
// standing in for the user. A test either queues a handler in `prompter.dialogs` and lets the
// controller open the wizard, or builds a MultiRunWizard itself on the models from the registry.
// The registry hands the wizard and the test the same instances, so ticks made through a model
// show up on the pages.
class MultiRunWizardTest : public MultiRunTest {
protected:
    // The base SetUp has to come first, as it provides `manager_` and the dataset that
    // attributeId() looks in. A failed ASSERT only returns from this function, so the checks on
    // the ids stand last, after the objects are built.
    void SetUp() override
    {
        MultiRunTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        host = std::make_unique<RecordingHost>(manager_.get());
        controller = std::make_unique<MultiRunController>(manager_.get(), &exporter, host.get());
        origin = attributeId(QStringLiteral("Origin"));
        sex = attributeId(QStringLiteral("Sex"));
        ASSERT_GT(origin, 0);
        ASSERT_GT(sex, origin);
    }

    // The models the multi-run wizard shows: the groups to run, the attributes and the outputs.
    struct WizardModels {
        AttributeGroupSelectionTableModel* groups;
        AttributesController* attributes;
        OutputSelectionModel* outputs;
    };
    // Creates the models that do not exist yet, so a test can call this before a wizard has been
    // opened. The tests unpack the result by position, which ties them to the field order groups,
    // attributes, outputs.
    static WizardModels wizardModels()
    {
        return {ModelRegistry::get<AttributeGroupSelectionTableModel>(
                    MultiRunAttributeGroupSelectionModelKind, IfMissing::Create),
                ModelRegistry::get<AttributesController>(AttributesModelKind, IfMissing::Create),
                ModelRegistry::get<OutputSelectionModel>(OutputSelectionMultiModelKind,
                                                         IfMissing::Create)};
    }

    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. A
    // dialog of another class therefore comes back as null, and the caller has to check for it
    // before going on.
    static MultiRunWizard* wizardOf(QDialog* dialog)
    {
        auto* wizard = qobject_cast<MultiRunWizard*>(dialog);
        EXPECT_NE(nullptr, wizard);
        return wizard;
    }

    // Gives one string per row: the text of column 0, plus " x" when column 2 is fully checked. A
    // checked group Wild reads "Wild x" and an unchecked one "Wild", so names, order and checks
    // are compared in one go.
    static QStringList groupRows(QAbstractItemModel* model)
    {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString() +
                        (model->index(row, 2).data(Qt::CheckStateRole).toInt() == Qt::Checked
                             ? QStringLiteral(" x")
                             : QString());
        return rows;
    }

    // Writes Qt::Checked whatever the row holds now; the tests rely on the model flipping the row
    // on that write. Called on a checked row, as the tests do, it takes the check off.
    static void toggleGroup(QAbstractItemModel* model, int row)
    {
        model->setData(model->index(row, 2), Qt::Checked, Qt::CheckStateRole);
    }

    // Waits for the loop started by an accepted wizard to end with its box.
    void waitForEnd()
    {
        QSignalSpy ended(host.get(), &RecordingHost::ended);
        // The spy only sees signals sent after it was made. If the run has already finished by
        // now, isRunning() is false and the wait is skipped, where it would otherwise sit out the
        // full two minutes and fail.
        if (ended.isEmpty() && controller->isRunning()) {
            ASSERT_TRUE(ended.wait(120000));
        }
    }

    QTemporaryDir folder;
    sorel_test::ScriptedPrompter prompter;
    SorelExporter exporter;
    std::unique_ptr<RecordingHost> host;
    // Holds plain pointers to the exporter and the host. Members are destroyed in reverse order of
    // declaration, so it has to stay below both to be gone before they are.
    std::unique_ptr<MultiRunController> controller;
    int origin = -1;
    int sex = -1;
};

// The pages as the user first sees them, then Run: the group checks, the output selection and
// the folder are stored, and the loop runs the checked groups in model order, pooled last.
TEST_F(MultiRunWizardTest, RunStoresTheChoicesAndRunsTheCheckedGroups)
{
    // A subfolder that does not exist yet, so the files listed at the end can only come from this
    // run.
    const QString out = folder.path() + QStringLiteral("/reports");
    QStringList seen;
    // Runs when the controller hands its dialog to the prompter, inside showMultiRunWizard(). The
    // captures by reference hold because that call returns before the locals go. The returned int
    // is the dialog's result code, which tells the controller whether Run or Cancel was chosen.
    prompter.dialogs.enqueue([&](QDialog* dialog) {
        MultiRunWizard* wizard = wizardOf(dialog);
        if (!wizard)
            return int(QDialog::Rejected);
        // A QWizard has no current page until it is started, and currentId() would be -1.
        // restart() puts it on page 0 without relying on the dialog being shown.
        wizard->restart();
        EXPECT_EQ(0, wizard->currentId());
        EXPECT_EQ(QStringLiteral("Run"), wizard->buttonText(QWizard::FinishButton));
        EXPECT_EQ(QWizard::ModernStyle, wizard->wizardStyle());
        EXPECT_FALSE(wizard->testOption(QWizard::HaveHelpButton));
        AttributeGroupSelectionPage* groups = wizard->groupPage();
        EXPECT_EQ(QStringLiteral("Select Groups for the Run"), groups->title());
        EXPECT_EQ(QStringLiteral("A separate run will be processed for each selected group."),
                  groups->subTitle());
        EXPECT_TRUE(groups->ui.infoLabel_->isHidden());
        EXPECT_EQ(QStringLiteral("Origin"), groups->ui.attributeComboBox_->currentText());
        QAbstractItemModel* table = groups->ui.tableView_->model();
        // Taken before the toggle below, so `seen` keeps the checks the user meets on opening. It
        // is compared after the run.
        seen << groupRows(table);
        EXPECT_TRUE(groups->ui.selectAllCheckBox_->isChecked());
        toggleGroup(table, 1); // Wild off
        EXPECT_FALSE(groups->ui.selectAllCheckBox_->isChecked());

        wizard->next();
        ReportSelectionPage* reports = wizard->reportPage();
        EXPECT_EQ(1, wizard->currentId());
        EXPECT_EQ(QStringLiteral("Select Output Types"), reports->title());
        EXPECT_EQ(QStringLiteral("These reports and/or graphs will be automatically output to "
                                 "the defined folder."),
                  reports->subTitle());
        // The stored reports folder (the default one), created when missing.
        const QString shown = reports->ui.directoryLineEdit->text();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_TRUE(QDir(shown).exists()) << shown.toStdString();
        // Changes only the text on the page; the setting is checked after Run has stored it.
        reports->ui.directoryLineEdit->setText(out);
        // GiveNull is enough here because opening the wizard has already created the model. The
        // tick must come before next(), since the page does not let the wizard go on without an
        // output.
        tickReports(ModelRegistry::get<OutputSelectionModel>(OutputSelectionMultiModelKind,
                                                             IfMissing::GiveNull),
                    {CjsReportKind});
        // The prefix is the folder plus "/multirun". The loop adds the group and the report to it,
        // giving names such as multirun_Hatchery_Net_Cjs.rtf.
        EXPECT_EQ(out + QStringLiteral("/multirun"), wizard->outputPrefix());

        wizard->next();
        EXPECT_EQ(2, wizard->currentId());
        EXPECT_EQ(QStringLiteral("Review and Run"), wizard->reviewPage()->title());
        EXPECT_EQ(QStringLiteral("Click run to start multi-run."),
                  wizard->reviewPage()->label()->text());
        wizard->button(QWizard::FinishButton)->click();
        return wizard->result();
    });
    controller->showMultiRunWizard();
    waitForEnd();

    // `asked` records message boxes as well as dialogs. Here it holds the wizard and the closing
    // message, so 2 - 1 = 1 shows that the wizard was asked for once.
    ASSERT_EQ(1, prompter.asked.size() - prompter.messages().size());
    EXPECT_EQ(QStringLiteral("Multi-Run Wizard"), prompter.asked[0].title);
    EXPECT_EQ(QStringLiteral("multi_run_wizard::MultiRunWizard"), prompter.asked[0].text);
    EXPECT_EQ((QStringList{QStringLiteral("Hatchery/Net x"), QStringLiteral("Wild x"),
                           QStringLiteral("Pool All x")}),
              seen);

    SorelSettings* settings = SorelSettings::instance();
    auto* groups = ModelRegistry::get<AttributeGroupSelectionTableModel>(
        MultiRunAttributeGroupSelectionModelKind, IfMissing::GiveNull);
    ASSERT_NE(nullptr, groups);
    EXPECT_FALSE(groups->isModified());
    // Pool All is checked too but is not in this list, which holds ids of real groups only;
    // isPoolAllSelected() reports the pooled row. Wild is missing because its check was taken off.
    EXPECT_EQ(QList<int>{groupId(QStringLiteral("Hatchery/Net"))}, groups->selectedGroups());
    auto* outputs = ModelRegistry::get<OutputSelectionModel>(OutputSelectionMultiModelKind,
                                                             IfMissing::GiveNull);
    EXPECT_EQ(outputs->selectionString(), settings->value(SelectedOutputMultiKey).toString());
    EXPECT_EQ(out, settings->value(ReportsDirectoryKey).toString());
    EXPECT_EQ(origin, settings->value(SelectedMultiRunAttributeKey).toInt());

    // Two checked rows give two files. The slash in "Hatchery/Net" becomes an underscore, as it
    // could not stand in a file name, and the pooled run is named "Pooled". No file for Wild shows
    // that its run was left out.
    EXPECT_EQ((QStringList{QStringLiteral("multirun_Hatchery_Net_Cjs.rtf"),
                           QStringLiteral("multirun_Pooled_Cjs.rtf")}),
              QDir(out).entryList(QDir::Files, QDir::Name));
    EXPECT_EQ(QStringList{QStringLiteral("Multi-run complete.")}, prompter.messages());
}

// Cancel after changing every choice: the models show the stored choices again, nothing is
// stored and nothing runs.
TEST_F(MultiRunWizardTest, CancelBringsTheStoredChoicesBack)
{
    auto* outputs =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionMultiModelKind, IfMissing::Create);
    tickReports(outputs, {CaptHistReportKind});
    // Makes the CaptHist tick the stored choice. Cancel has to return to this selection and not to
    // an empty one.
    outputs->saveSelection();
    const QString storedOutputs =
        SorelSettings::instance()->value(SelectedOutputMultiKey).toString();
    // Set before the wizard opens, because the output page reads its folder from the settings when
    // it is built.
    SorelSettings::instance()->setValue(ReportsDirectoryKey, folder.path());

    prompter.dialogs.enqueue([&](QDialog* dialog) {
        MultiRunWizard* wizard = wizardOf(dialog);
        if (!wizard)
            return int(QDialog::Rejected);
        wizard->restart();
        wizard->groupPage()->ui.selectAllCheckBox_->setChecked(false);
        wizard->next();
        // Replaces the ticks in the shared model at once, before anything is confirmed. Cancel
        // therefore has to undo the change in the model, besides leaving the settings alone.
        tickReports(outputs, {CjsReportKind, ModeledReportKind});
        wizard->reportPage()->ui.directoryLineEdit->setText(QStringLiteral("/elsewhere"));
        wizard->button(QWizard::CancelButton)->click();
        return wizard->result();
    });
    controller->showMultiRunWizard();

    auto* groups = ModelRegistry::get<AttributeGroupSelectionTableModel>(
        MultiRunAttributeGroupSelectionModelKind, IfMissing::GiveNull);
    ASSERT_NE(nullptr, groups);
    EXPECT_FALSE(groups->isModified());
    // No group selection was saved in this test, so the state to return to is the one with all
    // rows checked.
    EXPECT_TRUE(groups->allSelected());
    EXPECT_EQ(QList<int>{CaptHistReportKind}, outputs->selectedReports());
    EXPECT_EQ(storedOutputs, SorelSettings::instance()->value(SelectedOutputMultiKey).toString());
    EXPECT_EQ(folder.path(), SorelSettings::instance()->value(ReportsDirectoryKey).toString());
    // There is no waitForEnd() here: a cancelled wizard must leave the controller idle and the
    // host without a single call by the time showMultiRunWizard() returns.
    EXPECT_FALSE(controller->isRunning());
    EXPECT_TRUE(host->startedFlags.isEmpty());
    EXPECT_TRUE(host->calls.isEmpty());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// The group page: another attribute shows its groups, "Select All" checks and unchecks them
// all, and the next opening starts on the attribute the last Run used; a stored attribute the
// dataset lacks gives way to its first attribute.
TEST_F(MultiRunWizardTest, GroupPageFollowsTheAttributeAndSelectAll)
{
    const auto [groups, attributes, outputs] = wizardModels();
    SorelSettings::instance()->setValue(SelectedMultiRunAttributeKey, 9999);
    {
        MultiRunWizard wizard(groups, attributes, outputs);
        // The replacement is written back as soon as the wizard is built, without waiting for Run.
        // With 9999 stored and no such attribute, the setting already holds the id of Origin here.
        EXPECT_EQ(origin, SorelSettings::instance()->value(SelectedMultiRunAttributeKey).toInt());
        AttributeGroupSelectionPage* page = wizard.groupPage();
        // The combo box lists the attributes in the order of the model, so a model row serves as
        // its index.
        page->ui.attributeComboBox_->setCurrentIndex(attributes->rowOf(sex));
        EXPECT_EQ(sex, page->attributeId());
        EXPECT_EQ((QStringList{QStringLiteral("F x"), QStringLiteral("M x"),
                               QStringLiteral("Pool All x")}),
                  groupRows(groups));
        EXPECT_TRUE(page->ui.selectAllCheckBox_->isChecked());
        page->ui.selectAllCheckBox_->setChecked(false);
        EXPECT_EQ(
            (QStringList{QStringLiteral("F"), QStringLiteral("M"), QStringLiteral("Pool All")}),
            groupRows(groups));
        page->ui.selectAllCheckBox_->setChecked(true);
        EXPECT_TRUE(groups->allSelected());
        // Row 2 is Pool All, after F and M. Taking off this one check must clear "Select All" too,
        // so the pooled row counts like a group there.
        toggleGroup(groups, 2);
        EXPECT_FALSE(groups->isPoolAllSelected());
        EXPECT_FALSE(page->ui.selectAllCheckBox_->isChecked());
        // Calls the Run handler directly, without walking through the pages. It stores the
        // attribute and the group checks that the second wizard is expected to find.
        wizard.onFinishedButtonClicked();
    }
    EXPECT_EQ(sex, SorelSettings::instance()->value(SelectedMultiRunAttributeKey).toInt());
    // The first wizard is gone by now, so Sex can only come from the stored setting. The rows
    // below show that the unchecked Pool All was kept as well.
    MultiRunWizard again(groups, attributes, outputs);
    EXPECT_EQ(QStringLiteral("Sex"), again.groupPage()->ui.attributeComboBox_->currentText());
    EXPECT_EQ(
        (QStringList{QStringLiteral("F x"), QStringLiteral("M x"), QStringLiteral("Pool All")}),
        groupRows(groups));
}

// Without an output ticked the wizard does not go on: Next is disabled and a line says why;
// a tick, of a report or a plot, enables it and hides the line, taking it off again disables it.
TEST_F(MultiRunWizardTest, TheOutputPageGoesOnOnlyWithAnOutputTicked)
{
    SorelSettings::instance()->setValue(ReportsDirectoryKey, folder.path());
    // With corrections, so that the tree offers plots too.
    SorelSettings::instance()->setValue(TagLifeCorrectionsDisabledKey, false);
    const auto [groups, attributes, outputs] = wizardModels();
    // Brings the tree in line with the corrections setting, so it has to follow the setValue()
    // above; the plot case below needs its plot on offer.
    outputs->update();
    MultiRunWizard wizard(groups, attributes, outputs);
    // isVisible() is true only for widgets whose window is shown, so the checks on the label need
    // a shown wizard.
    wizard.show();
    wizard.restart();
    wizard.next();
    ASSERT_EQ(1, wizard.currentId());
    QAbstractButton* next = wizard.button(QWizard::NextButton);
    QLabel* why = wizard.reportPage()->noOutputLabel();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(QStringLiteral("Tick at least one report or graph: a run without one writes "
                             "nothing."),
              why->text());
    // A call to next() does not go through the button, so a disabled button alone would not stop
    // it. The page itself has to refuse, and the wizard stays on page 1.
    wizard.next();
    EXPECT_EQ(1, wizard.currentId());

    // The cases run in order on one wizard, each replacing the ticks of the one before. The empty
    // second case thus tests taking the last tick off, and the third shows that a plot alone is
    // enough.
    const struct {
        QList<int> reports;
        QList<int> plots;
        bool goesOn;
    } cases[] = {{{CjsReportKind}, {}, true},
                 {{}, {}, false},
                 {{}, {TagLifeDataPlotKind}, true},
                 {{CaptHistReportKind, ModeledReportKind}, {}, true}};
    for (const auto& c : cases) {
        tickOutputs(outputs, c.reports, c.plots);
        // Confirms that the ticks reached the model. If a kind were not on offer, the button
        // checks below would fail for a misleading reason.
        ASSERT_EQ(c.reports, outputs->selectedReports());
        ASSERT_EQ(c.plots, outputs->selectedPlots());
        EXPECT_EQ(c.goesOn, next->isEnabled());
        EXPECT_EQ(!c.goesOn, why->isVisible());
    }
    // Goes through the button this time, which ignores clicks while disabled, so reaching page 2
    // also proves that it works.
    next->click();
    EXPECT_EQ(2, wizard.currentId());
    wizard.reject();
}

// The review page names the bootstrap iterations every group's run will use: the tag-life
// bootstrap's for the outputs that need the correction, the full variance's as well for the
// modeled ones; none without corrections or for outputs that need neither.
TEST_F(MultiRunWizardTest, ReviewPageNamesTheIterationsEachGroupWillUse)
{
    const QString start = QStringLiteral("Click run to start multi-run.");
    const QString heading = QStringLiteral(
        "\n\nIterations for each group (Settings > Bootstrapping):\nTag Life Bootstrapping: 1500");
    // CJS alone needs no correction, so only the opening line appears. One report that needs it,
    // TagLife beside CJS, is enough to bring in the heading with 1500. Modeled adds the full
    // variance line, and with corrections disabled even Modeled adds nothing.
    const struct {
        bool correctionsDisabled;
        QList<int> reports;
        QString text;
    } cases[] = {
        {false, {CjsReportKind}, start},
        {false, {CjsReportKind, TagLifeReportKind}, start + heading},
        {false,
         {ModeledReportKind},
         start + heading + QStringLiteral("\nFull Variance Bootstrapping: 999999")},
        {true, {CjsReportKind, ModeledReportKind}, start},
    };
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(ReportsDirectoryKey, folder.path());
    // The two counts differ so that swapped values would show in the text.
    settings->setValue(TagLifeBootstrapIterationsKey, 1500);
    settings->setValue(FullVarianceBootstrapIterationsKey, 999999);
    const auto [groups, attributes, outputs] = wizardModels();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        settings->setValue(TagLifeCorrectionsDisabledKey, c.correctionsDisabled);
        // Must come after the setting has changed and before the ticks, so that the tree offers
        // the outputs for this case. Each case also gets a fresh wizard, so no page carries over
        // text from the last one.
        outputs->update();
        MultiRunWizard wizard(groups, attributes, outputs);
        wizard.restart();
        wizard.next();
        tickReports(outputs, c.reports);
        ASSERT_EQ(c.reports, outputs->selectedReports());
        wizard.next();
        ASSERT_EQ(2, wizard.currentId());
        EXPECT_EQ(c.text, wizard.reviewPage()->label()->text());
    }
}

// The folder button takes the chosen folder; a cancelled choice keeps the text.
TEST_F(MultiRunWizardTest, FolderButtonReplacesTheFolderWhenOneIsChosen)
{
    SorelSettings::instance()->setValue(ReportsDirectoryKey, folder.path());
    auto* outputs =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionMultiModelKind, IfMissing::Create);
    // The page works on its own, without a wizard: it reads the stored folder when built and needs
    // only the outputs model.
    ReportSelectionPage page(outputs);
    EXPECT_EQ(folder.path(), page.ui.directoryLineEdit->text());
    // Only one answer is queued for two clicks. The second click finds the queue empty, which
    // stands for a cancelled choice, and the text must stay as it was. Both clicks are still
    // recorded in `asked`.
    prompter.files.enqueue(QStringLiteral("/data/out"));
    page.ui.directoryToolButton->click();
    EXPECT_EQ(QStringLiteral("/data/out"), page.ui.directoryLineEdit->text());
    page.ui.directoryToolButton->click();
    EXPECT_EQ(QStringLiteral("/data/out"), page.ui.directoryLineEdit->text());
    ASSERT_EQ(2, prompter.asked.size());
    EXPECT_EQ(QStringLiteral("folder"), prompter.asked[0].kind);
    EXPECT_EQ(QStringLiteral("Select Output Directory"), prompter.asked[0].title);
    EXPECT_EQ(QStringLiteral("/data/out/multirun"), page.outputPrefix());
}

// Each page as the wizard shows it: its title and texts drawn, its widgets shown with what they
// hold, and Back, Next and Run as the page allows. The pictures go to SOREL_SCREENSHOT_DIR when
// it is set (under xvfb-run with QT_QPA_PLATFORM=xcb, to look at them), else to the test's
// folder.
TEST_F(MultiRunWizardTest, Screenshots)
{
    const QString wanted = qEnvironmentVariable("SOREL_SCREENSHOT_DIR");
    const QString into = wanted.isEmpty() ? folder.path() : wanted;
    const QString reports = folder.path() + "/reports";
    SorelSettings::instance()->setValue(ReportsDirectoryKey, reports);
    const auto [groups, attributes, outputs] = wizardModels();
    // Ticked before the wizard is shown, so that the output page opens with Next enabled and
    // without its line about missing outputs.
    tickReports(outputs, {CjsReportKind, ModeledReportKind});
    MultiRunWizard wizard(groups, attributes, outputs);
    // A fixed size keeps the layout steady: the checks that rows lie in view depend on how much
    // room the views get.
    wizard.resize(700, 560);
    wizard.show();

    // The texts of the labels shown, sorted.
    const auto shownTexts = [&wizard] {
        QStringList texts;
        // The search covers the labels of all pages, as each is a child of the wizard. isVisible()
        // drops those of the pages not shown, and sorting makes the result independent of the
        // order in which the labels were created.
        for (const QLabel* label : wizard.findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        texts.sort();
        return texts;
    };
    // The widget is shown on the wizard's picture, with more than its background.
    const auto expectDrawn = [&wizard](const QImage& shot, QWidget* widget) {
        SCOPED_TRACE(widget->objectName().toStdString());
        ASSERT_TRUE(widget->isVisible());
        // Moves the widget's rectangle into wizard coordinates, which are those of the picture as
        // long as it has one pixel per widget unit.
        const QRect area(widget->mapTo(&wizard, QPoint()), widget->size());
        // QImage::copy() fills the parts that lie outside the image, and that filling could pass
        // for drawn content, so the area must lie fully inside first.
        ASSERT_TRUE(shot.rect().contains(area));
        const QImage part = shot.copy(area);
        bool varied = false;
        // Compares with the top left pixel and stops at the first difference. An area of a single
        // colour, as left by a widget that drew nothing, fails.
        for (int y = 0; y < part.height() && !varied; ++y)
            for (int x = 0; x < part.width() && !varied; ++x)
                varied = part.pixel(x, y) != part.pixel(0, 0);
        EXPECT_TRUE(varied);
    };
    // The index lies within the view's visible area.
    const auto inView = [](const QAbstractItemView* view, const QModelIndex& index) {
        // The whole row must fit; one that is scrolled out or cut off at the edge does not count.
        return index.isValid() && view->viewport()->rect().contains(view->visualRect(index));
    };
    // Which of Back, Next and Finish the page shows enabled.
    const auto expectButtons = [&wizard](bool back, bool next, bool finish) {
        const auto shown = [&wizard](QWizard::WizardButton which) {
            const QAbstractButton* button = wizard.button(which);
            // A hidden button and a disabled one both read as false, so the expectations need not
            // say which of the two a page uses.
            return button->isVisible() && button->isEnabled();
        };
        EXPECT_EQ(back, shown(QWizard::BackButton));
        EXPECT_EQ(next, shown(QWizard::NextButton));
        EXPECT_EQ(finish, shown(QWizard::FinishButton));
    };
    // Starts as a null image, so the first comparison passes by itself. From the second page on it
    // shows that the picture changed with the page.
    QImage previous;
    const auto picture = [&](int page) {
        // Lets the pending layout and paint events run. Without it the picture and the geometry
        // read afterwards could still be those of the page before.
        QCoreApplication::processEvents();
        EXPECT_EQ(page, wizard.currentId());
        EXPECT_TRUE(wizard.currentPage()->isVisible());
        // One fixed pixel format lets the pictures be compared with each other and pixel by pixel,
        // whatever format the platform grabs in.
        const QImage shot = wizard.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot != previous);
        previous = shot;
        const QString file = into + QStringLiteral("/multirun_wizard_page%1.png").arg(page);
        // save() does not create folders, so a folder given in the environment has to exist
        // already. Page 0 goes to multirun_wizard_page0.png.
        EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
        return shot;
    };

    {
        SCOPED_TRACE("groups");
        const QImage shot = picture(0);
        const Ui_AttributeGroupSelectionWidget& ui = wizard.groupPage()->ui;
        // An exact list, so it also shows that the page's info label is not displayed.
        EXPECT_EQ((QStringList{QStringLiteral("A separate run will be processed for each selected "
                                              "group."),
                               QStringLiteral("Attribute:"),
                               QStringLiteral("Select Groups for the Run")}),
                  shownTexts());
        expectDrawn(shot, ui.attributeComboBox_);
        EXPECT_EQ(QStringLiteral("Origin"), ui.attributeComboBox_->currentText());
        expectDrawn(shot, ui.tableView_);
        QAbstractItemModel* table = ui.tableView_->model();
        ASSERT_NE(nullptr, table);
        EXPECT_EQ((QStringList{QStringLiteral("Hatchery/Net x"), QStringLiteral("Wild x"),
                               QStringLiteral("Pool All x")}),
                  groupRows(table));
        for (int row = 0; row < table->rowCount(); ++row)
            EXPECT_TRUE(inView(ui.tableView_, table->index(row, 0))) << row;
        expectDrawn(shot, ui.selectAllCheckBox_);
        EXPECT_TRUE(ui.selectAllCheckBox_->isChecked());
        expectButtons(false, true, false);
    }
    wizard.next();
    {
        SCOPED_TRACE("outputs");
        const QImage shot = picture(1);
        const Ui_ReportSelectionWidget& ui = wizard.reportPage()->ui;
        EXPECT_EQ(
            (QStringList{QStringLiteral("Output directory:"), QStringLiteral("Select Output Types"),
                         QStringLiteral("These reports and/or graphs will be automatically "
                                        "output to the defined folder.")}),
            shownTexts());
        expectDrawn(shot, ui.treeView);
        // The ticked reports are among the rows shown, ticked.
        QAbstractItemModel* tree = ui.treeView->model();
        ASSERT_NE(nullptr, tree);
        for (const char* ticked : {"CJS Estimates", "Modeled Parameter Estimates"}) {
            SCOPED_TRACE(ticked);
            // Searches all levels from the first top row, since the reports sit below other rows.
            // It asks for at most one hit, so the size is 0 or 1 and the check means that the row
            // was found.
            const QModelIndexList found =
                tree->match(tree->index(0, 0), Qt::DisplayRole, QString::fromLatin1(ticked), 1,
                            Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(1, found.size());
            EXPECT_TRUE(inView(ui.treeView, found.first()));
            EXPECT_EQ(Qt::Checked, found.first().data(Qt::CheckStateRole).toInt());
        }
        expectDrawn(shot, ui.directoryLineEdit);
        EXPECT_EQ(reports, ui.directoryLineEdit->text());
        expectButtons(true, true, false);
    }
    wizard.next();
    {
        SCOPED_TRACE("review");
        const QImage shot = picture(2);
        // Modeled is ticked, yet no iterations are named. This test does not touch the corrections
        // setting, so it relies on the corrections being disabled in the settings it starts with.
        EXPECT_EQ((QStringList{QStringLiteral("Click run to start multi-run."),
                               QStringLiteral("Review and Run")}),
                  shownTexts());
        expectDrawn(shot, wizard.reviewPage()->label());
        // On the last page Run takes the place of Next.
        expectButtons(true, false, true);
        EXPECT_EQ(QStringLiteral("Run"), wizard.button(QWizard::FinishButton)->text());
    }
    wizard.reject();
}

} // namespace
