// The optimizer set-up dialog driven through its real widgets: form texts and ranges, the text
// form and criterion it hands back, Restore Defaults, the Done question and the values it
// refuses.
#include "numerics/dialog/OptimizerSetupDialog.h"

#include "numerics/optimize/OptimizerFactory.h"
#include "tests/support/ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>

namespace {

using zor::OptimizerSetupDialog;

// Drives the dialog by mouse and key events, then compares optimizerText() and endingCriterion()
// with expected values. The fixture keeps one dialog at a time, and widgets are found by object
// name, so renaming one breaks its lookup. No prompter is handed to the dialog: the fixture's own
// covers a whole test, while a MessageBoxAnswers is declared just before the click that may raise
// a box and records what was asked. The four default texts serve both as input and as expected
// output.
const QString fletchDefaultText =
    QStringLiteral("0;maxIterations=200;stepSize=1e-06;precision=1e-06");
const QString quasiNewtonDefaultText = QStringLiteral("1;maxIterations=200;gradConv=1e-08");
const QString directionSetDefaultText = QStringLiteral("2;maxIterations=200;funcTolerance=1e-08");
// Texts are compared as whole strings, so key spelling, key order and number format must match
// what the dialog writes, letter for letter.
const QString simplexDefaultText =
    QStringLiteral("3;maxFuncEvalualtions=5000;convergenceTolerance=1e-08;stepSize=0.1");

// What one box showed. informativeText stays empty for a box that arrives through message(), which
// has no such argument, so a test that checks it needs the box to come through exec().
struct BoxSeen {
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers the message boxes that the dialog asks through the prompter, in order, with the given
// buttons, and keeps what each showed. A box beyond the given answers is answered Cancel (and
// kept), so a test never hangs on an unexpected question.
class MessageBoxAnswers : public sorel_test::ScriptedPrompter {
public:
    // With no answers given, a test can still look at seen() to prove that no box was raised.
    explicit MessageBoxAnswers(QList<QMessageBox::StandardButton> answers = {})
        : answers_(std::move(answers))
    {
    }

    const QList<BoxSeen>& seen() const { return seen_; }

    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton defaultButton,
                                        Qt::TextFormat) override
    {
        seen_.append({title, text, QString(), defaultButton});
        return next();
    }
    // Reads the box's properties without running it, so no modal loop starts. The button code is
    // returned as exec()'s result, as a real message box would do.
    int exec(QDialog* dialog) override
    {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Anything but a message box fails the test and is rejected at once instead of waiting for
        // input.
        if (!box) {
            ADD_FAILURE() << "unexpected dialog " << dialog->metaObject()->className();
            return QDialog::Rejected;
        }
        seen_.append({box->windowTitle(), box->text(), box->informativeText(),
                      box->standardButton(box->defaultButton())});
        return next();
    }

private:
    QMessageBox::StandardButton next()
    {
        // Taken from the front, so answers are used in the order listed. One left over goes
        // unnoticed unless the test also checks the size of seen().
        return answers_.isEmpty() ? QMessageBox::Cancel : answers_.takeFirst();
    }

    QList<QMessageBox::StandardButton> answers_;
    QList<BoxSeen> seen_;
};

// open() has to run before the finders and predicates, which dereference the dialog unchecked. A
// test may call open() repeatedly to start afresh with other arguments.
class OptimizerSetupDialogTest : public ::testing::Test {
protected:
    void open(const QString& text, int defaultType = 0, double criterion = 0.0001)
    {
        // The assignment destroys any earlier dialog, so widget pointers fetched before a second
        // open() must not be used after it.
        dialog = std::make_unique<OptimizerSetupDialog>(text, defaultType, criterion);
        dialog->show();
        // Waits for the window to be exposed before events are sent to it. A failed ASSERT here
        // returns from open() only; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Searches all descendants for both type and object name. A miss is recorded as a failure and
    // returned as null, so callers that chain straight on rely on the name being right.
    template <typename T> T* widget(const char* name) const
    {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QComboBox* combo() const { return widget<QComboBox>("optimizerComboBox"); }
    QStackedWidget* stack() const { return widget<QStackedWidget>("stackedWidget"); }
    QLineEdit* edit(const char* name) const { return widget<QLineEdit>(name); }
    QSpinBox* spinBox(const char* name) const { return widget<QSpinBox>(name); }
    QPushButton* button(const char* name) const { return widget<QPushButton>(name); }
    bool applyEnabled() const { return button("applyButton")->isEnabled(); }
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Replaces an edit's text as a user does: select all, delete, type.
    static void retype(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        // Typing an empty string sends no keys, so the Backspace is what clears the field when a
        // test wants it empty.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static void retype(QSpinBox* spinBox, const QString& text)
    {
        // No Backspace is needed: the first typed digit replaces the selection. The digits pass
        // through the box's own range check, one key at a time.
        spinBox->setFocus();
        spinBox->selectAll();
        QTest::keyClicks(spinBox, text);
    }

    // Whether the dialog ended, and how.
    bool isOpen() const { return dialog->isVisible(); }
    bool accepted() const { return !isOpen() && dialog->result() == QDialog::Accepted; }
    // Rejected is 0, which is also the result of a dialog that has not finished, so the visibility
    // check is what tells the two apart.
    bool rejected() const { return !isOpen() && dialog->result() == QDialog::Rejected; }

    // Answers, as a cancel, any box a test did not expect, so that none waits for a person.
    void TearDown() override { EXPECT_TRUE(unexpected.asked.isEmpty()); }

    // Declared before the dialog and so destroyed after it: members go in reverse order, and the
    // prompter outlives the dialog.
    sorel_test::ScriptedPrompter unexpected;
    std::unique_ptr<OptimizerSetupDialog> dialog;
};

// Label beside a field in its page's grid.
QString labelBeside(QWidget* field)
{
    // Works only for a field placed directly in its parent's grid, with its label in column 0 of
    // the same row. A parent with another layout gives an empty string.
    auto* grid = qobject_cast<QGridLayout*>(field->parentWidget()->layout());
    if (!grid)
        return {};
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // Only the row is used; the other three are output arguments the call requires.
    grid->getItemPosition(grid->indexOf(field), &row, &column, &rowSpan, &columnSpan);
    auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
    return label ? label->text() : QString();
}

TEST_F(OptimizerSetupDialogTest, FormHasItsTextsLayoutAndRanges)
{
    open(fletchDefaultText);
    EXPECT_EQ(dialog->windowTitle(), "Optimizer Setup");
    // Measures a second dialog that is never shown, because showing a window can change its size.
    EXPECT_EQ(OptimizerSetupDialog(fletchDefaultText, 0, 0.0001).size(), QSize(461, 363));

    EXPECT_EQ(widget<QLabel>("label_7")->text(), "Optimizer:  ");
    EXPECT_EQ(widget<QLabel>("label_12")->text(), "Ending criterion:");
    EXPECT_EQ(combo()->sizeAdjustPolicy(), QComboBox::AdjustToContentsOnFirstShow);
    const QStringList items = {"Fletch", "Quasi Newton (FBSG)", "Direction Set (Powell's)",
                               "Simplex"};
    ASSERT_EQ(combo()->count(), items.size());
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(combo()->itemText(i), items.at(i));

    auto* frame = widget<QFrame>("frame");
    EXPECT_EQ(frame->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(frame->frameShadow(), QFrame::Raised);
    EXPECT_EQ(stack()->parentWidget(), frame);
    const QStringList pages = {"fletchPage", "quasiNewtonPage", "directionSetPage", "simplexPage"};
    ASSERT_EQ(stack()->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(stack()->widget(i)->objectName(), pages.at(i));

    // One row per input field. The page number is also the type number that starts the text form.
    struct Field {
        int page;
        const char* name;
        const char* label;
        int minimum;
        int maximum; // 0 for a number edit
    };
    // Simplex is limited by function evaluations rather than iterations, hence its maximum of
    // 5000000 against 10000 on the other pages.
    const Field fields[] = {
        {0, "fletchMaxIterationsSpinBox", "Maximum iterations:", 10, 10000},
        {0, "fletchPrecisionLineEdit", "Precision:", 0, 0},
        {0, "fletchStepSizeLineEdit", "Proportional step size:", 0, 0},
        {1, "quasiNewtonMaxIterSpinBox", "Maximum iterations:", 10, 10000},
        {1, "quasiNewtonGradLineEdit", "Gradient convergence requirement:", 0, 0},
        {2, "directionSetMaxIterSpinBox", "Maximum iterations:", 10, 10000},
        {2, "directionSetFuncTolLineEdit", "Functional tolerance:", 0, 0},
        {3, "simplexMaxIterationsSpinBox", "Maximum function evaluations:", 10, 5000000},
        {3, "simplexToleranceLineEdit", "Fractional convergence tolerance:", 0, 0},
        {3, "simplexStepSizeLineEdit", "Proportional step size:", 0, 0},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        QWidget* found = widget<QWidget>(field.name);
        ASSERT_NE(found, nullptr);
        // The field must be a direct child of its page, which is also what lets labelBeside() find
        // the page's grid.
        EXPECT_EQ(found->parentWidget(), stack()->widget(field.page));
        EXPECT_EQ(labelBeside(found), field.label);
        // A positive maximum marks a spin box row; rows with 0 are only checked to be line edits.
        if (field.maximum > 0) {
            auto* box = qobject_cast<QSpinBox*>(found);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->minimum(), field.minimum);
            EXPECT_EQ(box->maximum(), field.maximum);
        } else {
            ASSERT_NE(qobject_cast<QLineEdit*>(found), nullptr);
        }
    }

    const auto labels = dialog->findChildren<QLabel*>();
    // Ten field labels from the table above plus label_7 and label_12 make 12, so a label added
    // anywhere in the dialog changes this count.
    EXPECT_EQ(labels.size(), 12);
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->textFormat(), Qt::RichText);
        EXPECT_EQ(label->font().pointSize(), 10);
    }

    for (const char* name :
         {"fletchPrecisionLineEdit", "fletchStepSizeLineEdit", "quasiNewtonGradLineEdit",
          "directionSetFuncTolLineEdit", "simplexToleranceLineEdit", "simplexStepSizeLineEdit",
          "endingCriterionLineEdit"}) {
        SCOPED_TRACE(name);
        auto* validator = qobject_cast<const QDoubleValidator*>(edit(name)->validator());
        ASSERT_NE(validator, nullptr);
        EXPECT_EQ(validator->notation(), QDoubleValidator::ScientificNotation);
        // Infinite bounds mean the validator judges only the form of a number. Zero and negative
        // values can be typed, and it is Apply that decides about them.
        EXPECT_EQ(validator->bottom(), -std::numeric_limits<double>::infinity());
        EXPECT_EQ(validator->top(), std::numeric_limits<double>::infinity());
        EXPECT_EQ(validator->locale().language(), QLocale::C);
    }

    EXPECT_EQ(button("restoreButton")->text(), "Restore Defaults");
    EXPECT_EQ(button("applyButton")->text(), "Apply");
    EXPECT_EQ(button("doneButton")->text(), "Done");
    auto* buttonRow = qobject_cast<QHBoxLayout*>(dialog->findChild<QLayout*>("buttonRow"));
    ASSERT_NE(buttonRow, nullptr);
    EXPECT_EQ(buttonRow->spacing(), 6);
    EXPECT_EQ(buttonRow->contentsMargins(), QMargins(0, 0, 0, 0));
    // The buttons start at index 1, so one other item stands ahead of them in the row.
    EXPECT_EQ(buttonRow->indexOf(button("restoreButton")), 1);
    EXPECT_EQ(buttonRow->indexOf(button("applyButton")), 2);
    EXPECT_EQ(buttonRow->indexOf(button("doneButton")), 3);
}

TEST_F(OptimizerSetupDialogTest, OpensOnTheGivenOptimizerAndCriterion)
{
    // text goes in, fields are what the widgets then show, and rewritten is what Done hands back
    // without any edit.
    struct Case {
        QString text;
        int page;
        QList<QPair<const char*, QString>> fields; // spin boxes by their text
        QString rewritten;
    };
    // Left-out keys take their defaults: "1;gradConv=1e-10" comes back with maxIterations=200.
    // Keys are put in a fixed order, numbers are cut to six significant digits (0.000123456789
    // becomes 0.000123457), and the unknown type 7 falls back to the Fletch defaults.
    const Case cases[] = {
        {"0;maxIterations=300;stepSize=2.5e-05;precision=0.001",
         0,
         {{"fletchMaxIterationsSpinBox", "300"},
          {"fletchPrecisionLineEdit", "0.001"},
          {"fletchStepSizeLineEdit", "2.5e-05"}},
         "0;maxIterations=300;stepSize=2.5e-05;precision=0.001"},
        {"1;gradConv=1e-10",
         1,
         {{"quasiNewtonMaxIterSpinBox", "200"}, {"quasiNewtonGradLineEdit", "1e-10"}},
         "1;maxIterations=200;gradConv=1e-10"},
        {"2;funcTolerance=0.000123456789;maxIterations=50",
         2,
         {{"directionSetMaxIterSpinBox", "50"}, {"directionSetFuncTolLineEdit", "0.000123457"}},
         "2;maxIterations=50;funcTolerance=0.000123457"},
        {"3;maxFuncEvalualtions=250000",
         3,
         {{"simplexMaxIterationsSpinBox", "250000"},
          {"simplexToleranceLineEdit", "1e-08"},
          {"simplexStepSizeLineEdit", "0.1"}},
         "3;maxFuncEvalualtions=250000;convergenceTolerance=1e-08;stepSize=0.1"},
        {"7", 0, {{"fletchMaxIterationsSpinBox", "200"}}, fletchDefaultText},
    };
    // Has more digits than the field shows, so the displayed text and the stored number can be
    // told apart.
    const double criterion = 1.23456789e-5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        open(c.text, 0, criterion);
        EXPECT_EQ(combo()->currentIndex(), c.page);
        EXPECT_EQ(stack()->currentIndex(), c.page);
        for (const auto& field : c.fields) {
            QWidget* found = widget<QWidget>(field.first);
            if (auto* box = qobject_cast<QSpinBox*>(found))
                EXPECT_EQ(box->text(), field.second) << field.first;
            else
                EXPECT_EQ(qobject_cast<QLineEdit*>(found)->text(), field.second) << field.first;
        }
        EXPECT_EQ(edit("endingCriterionLineEdit")->text(), "1.23457e-05");
        // Filling the widgets while opening must not count as an edit, or Done would ask about
        // changes nobody made.
        EXPECT_FALSE(applyEnabled());

        MessageBoxAnswers answers;
        click("doneButton");
        EXPECT_TRUE(answers.seen().isEmpty());
        EXPECT_TRUE(accepted());
        EXPECT_EQ(dialog->optimizerText(), c.rewritten);
        // Compared exactly: an untouched criterion comes back as the number passed in, not as the
        // shorter 1.23457e-05 read back from its field.
        EXPECT_EQ(dialog->endingCriterion(), criterion);
    }
}

TEST_F(OptimizerSetupDialogTest, TypeChangeInstallsTheDefaultsOfTheNewType)
{
    // Indexed by type number, so the order must follow the combo box.
    const QString defaults[] = {fletchDefaultText, quasiNewtonDefaultText, directionSetDefaultText,
                                simplexDefaultText};
    open(simplexDefaultText);
    // Each number differs from the one before, and the first from the type 3 the dialog opened on,
    // so every step is a real change of index and sends the combo box's signal.
    for (int type : {1, 2, 0, 3, 2, 1, 0}) {
        SCOPED_TRACE(type);
        combo()->setCurrentIndex(type);
        EXPECT_EQ(stack()->currentIndex(), type);
        // A type change reaches optimizerText() at once, without Apply, unlike an edit in a field.
        // Apply is nevertheless enabled afterwards.
        EXPECT_EQ(dialog->optimizerText(), defaults[type]);
        EXPECT_TRUE(applyEnabled());
    }
    // The sequence ended on type 0, so the Fletch page is the one just filled with its defaults.
    EXPECT_EQ(spinBox("fletchMaxIterationsSpinBox")->value(), 200);
    EXPECT_EQ(edit("fletchPrecisionLineEdit")->text(), "1e-06");
    EXPECT_EQ(edit("fletchStepSizeLineEdit")->text(), "1e-06");

    // A type change discards the edits made on the page it leaves.
    combo()->setCurrentIndex(3);
    retype(edit("simplexStepSizeLineEdit"), "0.5");
    combo()->setCurrentIndex(1);
    combo()->setCurrentIndex(3);
    // The typed 0.5 was never applied, and coming back by way of type 1 loads the default 0.1
    // again.
    EXPECT_EQ(edit("simplexStepSizeLineEdit")->text(), "0.1");
}

TEST_F(OptimizerSetupDialogTest, DoneAsksAboutPendingChanges)
{
    const QString question = "There are unsaved changes";
    const QString informative = "Do you want to save your changes?";

    // Discard rejects: the caller stores nothing.
    open(fletchDefaultText, 0, 0.0001);
    combo()->setCurrentIndex(2);
    {
        MessageBoxAnswers answers({QMessageBox::Discard});
        click("doneButton");
        ASSERT_EQ(answers.seen().size(), 1);
        EXPECT_EQ(answers.seen().at(0).title, "Optimizer Settings");
        EXPECT_EQ(answers.seen().at(0).text, question);
        EXPECT_EQ(answers.seen().at(0).informativeText, informative);
    }
    // The type change alone has already altered optimizerText(), so a caller has to go by the
    // dialog's result and not by comparing texts.
    EXPECT_TRUE(rejected());

    // Cancel keeps the dialog open with the change pending; Save then applies and accepts.
    open(fletchDefaultText, 0, 0.0001);
    combo()->setCurrentIndex(1);
    retype(edit("endingCriterionLineEdit"), "0.002");
    {
        MessageBoxAnswers answers({QMessageBox::Cancel});
        click("doneButton");
        EXPECT_EQ(answers.seen().size(), 1);
    }
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(applyEnabled());
    // The typed 0.002 is still only in the field; the stored criterion moves when Save applies it
    // below.
    EXPECT_EQ(dialog->endingCriterion(), 0.0001);
    {
        MessageBoxAnswers answers({QMessageBox::Save});
        click("doneButton");
        EXPECT_EQ(answers.seen().size(), 1);
    }
    EXPECT_TRUE(accepted());
    EXPECT_EQ(dialog->optimizerText(), quasiNewtonDefaultText);
    EXPECT_EQ(dialog->endingCriterion(), 0.002);

    // The question's default button is Save.
    open(fletchDefaultText);
    retype(edit("fletchPrecisionLineEdit"), "0.01");
    MessageBoxAnswers answers({QMessageBox::Save});
    click("doneButton");
    ASSERT_EQ(answers.seen().size(), 1);
    EXPECT_EQ(answers.seen().at(0).defaultButton, QMessageBox::Save);
    // Only the edited precision differs from the default text, so saving keeps the page's other
    // values.
    EXPECT_EQ(dialog->optimizerText(), "0;maxIterations=200;stepSize=1e-06;precision=0.01");
}

TEST_F(OptimizerSetupDialogTest, ApplyWritesEachPageAsTheTextForm)
{
    struct Case {
        int type;
        QList<QPair<const char*, QString>> typed;
        QString text;
    };
    // Typed numbers are rewritten in the shortest six-digit form: 0.0000025 becomes 2.5e-06,
    // 1.5E-7 becomes 1.5e-07 and 123456789 becomes 1.23457e+08. The iteration counts 10, 10000 and
    // 5000000 sit on the range limits, and the negative simplex values show that a step may be
    // negative as long as it is not zero.
    const Case cases[] = {
        {0,
         {{"fletchMaxIterationsSpinBox", "750"},
          {"fletchPrecisionLineEdit", "1e-4"},
          {"fletchStepSizeLineEdit", "0.0000025"}},
         "0;maxIterations=750;stepSize=2.5e-06;precision=0.0001"},
        {1,
         {{"quasiNewtonMaxIterSpinBox", "10000"}, {"quasiNewtonGradLineEdit", "1.5E-7"}},
         "1;maxIterations=10000;gradConv=1.5e-07"},
        {2,
         {{"directionSetMaxIterSpinBox", "10"}, {"directionSetFuncTolLineEdit", "123456789"}},
         "2;maxIterations=10;funcTolerance=1.23457e+08"},
        {3,
         {{"simplexMaxIterationsSpinBox", "5000000"},
          {"simplexToleranceLineEdit", "-3e-9"},
          {"simplexStepSizeLineEdit", "-0.25"}},
         "3;maxFuncEvalualtions=5000000;convergenceTolerance=-3e-09;stepSize=-0.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        open(fletchDefaultText, 0, 0.0001);
        // For type 0 this changes nothing, since the dialog already stands there; in that case the
        // field edits alone make Apply pending.
        combo()->setCurrentIndex(c.type);
        for (const auto& field : c.typed) {
            QWidget* found = widget<QWidget>(field.first);
            if (auto* box = qobject_cast<QSpinBox*>(found))
                retype(box, field.second);
            else
                retype(qobject_cast<QLineEdit*>(found), field.second);
        }
        retype(edit("endingCriterionLineEdit"), "2.5e-3");
        click("applyButton");
        EXPECT_FALSE(applyEnabled());
        EXPECT_EQ(dialog->optimizerText(), c.text);
        EXPECT_EQ(dialog->endingCriterion(), 0.0025);
        // The factory must read the text and write it back unchanged, so what the dialog stores
        // survives a later round trip.
        EXPECT_EQ(zor::createOptimizerFromString(c.text)->toString(), c.text);

        // Applied: Done accepts without asking and hands back what was applied.
        MessageBoxAnswers answers;
        click("doneButton");
        EXPECT_TRUE(answers.seen().isEmpty());
        EXPECT_TRUE(accepted());
        EXPECT_EQ(dialog->optimizerText(), c.text);
    }
}

TEST_F(OptimizerSetupDialogTest, EachFieldEditMakesApplyPending)
{
    open(fletchDefaultText);
    // Type 0 is already selected, so the first step does nothing. The loop ends on simplex,
    // leaving a pending change for Apply to clear.
    for (int type = 0; type < 4; ++type)
        combo()->setCurrentIndex(type);
    click("applyButton");
    ASSERT_FALSE(applyEnabled());
    struct Field {
        int type;
        const char* name;
    };
    for (const Field& field :
         {Field{0, "fletchMaxIterationsSpinBox"}, Field{0, "fletchPrecisionLineEdit"},
          Field{1, "quasiNewtonGradLineEdit"}, Field{2, "directionSetMaxIterSpinBox"},
          Field{3, "simplexStepSizeLineEdit"}, Field{3, "endingCriterionLineEdit"}}) {
        SCOPED_TRACE(field.name);
        combo()->setCurrentIndex(field.type);
        // The type change, or the previous field's edit, has enabled Apply. It has to be cleared
        // first, or the check after the edit would pass whatever the field did.
        click("applyButton");
        ASSERT_FALSE(applyEnabled());
        QWidget* found = widget<QWidget>(field.name);
        // 42 suits every field listed: it lies within the spin box ranges and is neither a zero
        // step nor a negative criterion, so the next Apply accepts it.
        if (auto* box = qobject_cast<QSpinBox*>(found))
            retype(box, "42");
        else
            retype(qobject_cast<QLineEdit*>(found), "42");
        EXPECT_TRUE(applyEnabled());
    }
    // Return in a field applies it; it never restores defaults or closes the dialog.
    combo()->setCurrentIndex(1);
    retype(edit("quasiNewtonGradLineEdit"), "3e-9");
    QTest::keyClick(edit("quasiNewtonGradLineEdit"), Qt::Key_Return);
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(dialog->optimizerText(), "1;maxIterations=200;gradConv=3e-09");
}

TEST_F(OptimizerSetupDialogTest, SpinBoxesKeepToTheirRanges)
{
    open(fletchDefaultText);
    for (const char* name : {"fletchMaxIterationsSpinBox", "quasiNewtonMaxIterSpinBox",
                             "directionSetMaxIterSpinBox", "simplexMaxIterationsSpinBox"}) {
        SCOPED_TRACE(name);
        QSpinBox* box = spinBox(name);
        // Only the simplex box has the larger maximum, and its name prefix picks it out.
        const int maximum = QString::fromLatin1(name).startsWith("simplex") ? 5000000 : 10000;
        // Typing ten times the maximum tests the keyboard path. The calls to setValue() below test
        // the other path, where one above the maximum and one below the minimum of 10 are pulled
        // to the limit.
        retype(box, QString::number(maximum * 10));
        EXPECT_LE(box->value(), maximum);
        box->setValue(maximum + 1);
        EXPECT_EQ(box->value(), maximum);
        box->setValue(9);
        EXPECT_EQ(box->value(), 10);
    }
    // A stored cap outside the range is shown clamped and written only when applied.
    open("3;maxFuncEvalualtions=9000000");
    EXPECT_EQ(spinBox("simplexMaxIterationsSpinBox")->value(), 5000000);
    // Clamping touches only the widget: the box shows 5000000 while the text keeps 9000000, so
    // merely opening the dialog does not alter a stored value.
    EXPECT_EQ(dialog->optimizerText(),
              "3;maxFuncEvalualtions=9000000;convergenceTolerance=1e-08;stepSize=0.1");
}

TEST_F(OptimizerSetupDialogTest, EmptyAndUnfinishedEntriesApplyAsZero)
{
    open(fletchDefaultText, 0, 0.0001);
    retype(edit("endingCriterionLineEdit"), "");
    // "1e" is the start of a number, so the validator lets it stand although it has no value yet.
    // Precision and criterion may be zero, so Apply takes it as 0 without a message.
    retype(edit("fletchPrecisionLineEdit"), "1e");
    click("applyButton");
    EXPECT_EQ(dialog->endingCriterion(), 0.0);
    EXPECT_EQ(dialog->optimizerText(), "0;maxIterations=200;stepSize=1e-06;precision=0");

    combo()->setCurrentIndex(1);
    retype(edit("quasiNewtonGradLineEdit"), "-");
    retype(edit("endingCriterionLineEdit"), ".");
    click("applyButton");
    EXPECT_EQ(dialog->endingCriterion(), 0.0);
    EXPECT_EQ(dialog->optimizerText(), "1;maxIterations=200;gradConv=0");
}

TEST_F(OptimizerSetupDialogTest, RestoreDefaultsSelectsTheDefaultType)
{
    // Opens on type 2 with default type 3, so that Restore Defaults has a type to change to.
    open(directionSetDefaultText, 3);
    retype(edit("directionSetFuncTolLineEdit"), "0.5");
    click("restoreButton");
    EXPECT_EQ(combo()->currentIndex(), 3);
    EXPECT_EQ(stack()->currentIndex(), 3);
    // Restoring goes through the type change, which drops the 0.5 typed on the other page and
    // installs the simplex defaults at once.
    EXPECT_EQ(dialog->optimizerText(), simplexDefaultText);
    EXPECT_TRUE(applyEnabled());
    EXPECT_EQ(spinBox("simplexMaxIterationsSpinBox")->value(), 5000);

    // With the default type already selected nothing changes: neither the edits nor Apply.
    retype(edit("simplexStepSizeLineEdit"), "0.3");
    click("restoreButton");
    EXPECT_EQ(edit("simplexStepSizeLineEdit")->text(), "0.3");
    EXPECT_TRUE(applyEnabled());
    // Apply stores the step of 0.3 first. Restore then finds simplex selected already, so Apply
    // stays disabled and the text keeps 0.3.
    click("applyButton");
    click("restoreButton");
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(dialog->optimizerText(),
              "3;maxFuncEvalualtions=5000;convergenceTolerance=1e-08;stepSize=0.3");

    // A default type the factory does not know means Fletch, as it does for the text form.
    open(simplexDefaultText, 9);
    click("restoreButton");
    EXPECT_EQ(combo()->currentIndex(), 0);
    EXPECT_EQ(dialog->optimizerText(), fletchDefaultText);
}

TEST_F(OptimizerSetupDialogTest, RefusesAStepOfZeroAndANegativeCriterion)
{
    // One refused entry: the type to select, the field, the text typed into it and the words
    // expected in the message.
    struct Case {
        int type;
        const char* name;
        QString typed;
        QString named; // what the message names

        bool isCriterion() const { return named == "ending criterion"; }
    };
    // An empty field and a lone "-" count as zero, and 0.0e5 is zero by value though not by its
    // text. For the criterion even -1e-9 is refused, on a page with a step field and on one
    // without.
    const Case cases[] = {
        {0, "fletchStepSizeLineEdit", "", "proportional step size"},
        {0, "fletchStepSizeLineEdit", "0", "proportional step size"},
        {0, "fletchStepSizeLineEdit", "-", "proportional step size"},
        {3, "simplexStepSizeLineEdit", "", "proportional step size"},
        {3, "simplexStepSizeLineEdit", "0.0e5", "proportional step size"},
        {0, "endingCriterionLineEdit", "-0.5", "ending criterion"},
        {2, "endingCriterionLineEdit", "-1e-9", "ending criterion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.typed.toStdString() + "'");
        open(simplexDefaultText, 0, 0.0001);
        if (c.type != 3)
            combo()->setCurrentIndex(c.type);
        // Taken after the type change, because that change already rewrites the text.
        const QString textBefore = dialog->optimizerText();
        // Other edits of the page and the criterion are not applied either.
        retype(edit("endingCriterionLineEdit"), "0.05");
        if (c.type == 0)
            retype(edit("fletchPrecisionLineEdit"), "0.5");
        // In the criterion cases this overwrites the 0.05 typed just above.
        retype(edit(c.name), c.typed);

        {
            MessageBoxAnswers answers({QMessageBox::Ok});
            click("applyButton");
            ASSERT_EQ(answers.seen().size(), 1);
            EXPECT_EQ(answers.seen().at(0).title, "Optimizer Settings");
            EXPECT_TRUE(answers.seen().at(0).text.contains(c.named))
                << answers.seen().at(0).text.toStdString();
        }
        EXPECT_TRUE(applyEnabled());
        // Nothing is stored when one value is refused, not even the good ones: the text and the
        // criterion of 0.0001 both stay as they were.
        EXPECT_EQ(dialog->optimizerText(), textBefore);
        EXPECT_EQ(dialog->endingCriterion(), 0.0001);
        // The refused entry is left selected, so the user can type over it straight away.
        EXPECT_EQ(edit(c.name)->selectedText(), c.typed);

        // Saving from the Done question is refused the same way and the dialog stays open.
        {
            // Two boxes come in turn: Save answers the question about pending changes, and Ok
            // closes the refusal that saving then raises.
            MessageBoxAnswers answers({QMessageBox::Save, QMessageBox::Ok});
            click("doneButton");
            EXPECT_EQ(answers.seen().size(), 2);
        }
        EXPECT_TRUE(isOpen());
        EXPECT_EQ(dialog->optimizerText(), textBefore);

        // Once mended, the values apply.
        retype(edit(c.name), "0.25");
        click("applyButton");
        EXPECT_FALSE(applyEnabled());
        // In a criterion case 0.25 went into the criterion field itself. Otherwise it mended the
        // step, and the 0.05 held back until now is applied with it.
        EXPECT_EQ(dialog->endingCriterion(), c.isCriterion() ? 0.25 : 0.05);
    }
}

TEST_F(OptimizerSetupDialogTest, ReadsAndWritesNumbersInTheCLocale)
{
    // A default-constructed QLocale copies the current default, which is put back later. German is
    // set before open() so that the dialog's widgets are created under it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    open("0;maxIterations=2500;stepSize=1.5e-06;precision=0.25", 0, 0.0001);
    EXPECT_EQ(edit("fletchPrecisionLineEdit")->text(), "0.25");
    EXPECT_EQ(edit("fletchStepSizeLineEdit")->text(), "1.5e-06");
    EXPECT_EQ(spinBox("fletchMaxIterationsSpinBox")->text(), "2500");

    // A decimal comma is not taken; the point is.
    retype(edit("fletchPrecisionLineEdit"), "2,5");
    // The comma key is dropped and the digits around it are kept, which leaves 25.
    EXPECT_EQ(edit("fletchPrecisionLineEdit")->text(), "25");
    retype(edit("fletchPrecisionLineEdit"), "0.125");
    retype(spinBox("fletchMaxIterationsSpinBox"), "3000");
    retype(edit("endingCriterionLineEdit"), "0.005");
    click("applyButton");
    // The checks above do not end the test on failure, so this line is still reached and later
    // tests get their locale back.
    QLocale::setDefault(previous);

    EXPECT_EQ(dialog->optimizerText(), "0;maxIterations=3000;stepSize=1.5e-06;precision=0.125");
    EXPECT_EQ(dialog->endingCriterion(), 0.005);
}

} // namespace
