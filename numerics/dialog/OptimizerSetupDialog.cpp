/*
 * Keeps a working optimizer next to the widgets that edit it. A type change replaces that
 * optimizer and refills the page from it, while an apply reads the page back, checks it and only
 * then updates the optimizer, its text and the ending criterion. pageFields() ties parameter keys
 * to widgets for both directions. The enabled state of the Apply button doubles as the mark for
 * unsaved changes, which is why the code that fills the widgets sets it too and why onDone() looks
 * at it.
 */
#include "numerics/dialog/OptimizerSetupDialog.h"

#include "framework/mainwindow/Prompter.h"
#include "numerics/optimize/DirectionSetOptimizer.h"
#include "numerics/optimize/FletchOptimizer.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "numerics/optimize/QuasiNewtonOptimizer.h"
#include "numerics/optimize/SimplexOptimizer.h"

#include "ui_OptimizerSetupDialog.h"

#include <QDoubleValidator>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>

#include <vector>

namespace zor {

namespace {

const QString messageTitle = QStringLiteral("Optimizer Settings");

// One field of an optimizer page and the parameter key it edits; either spinBox or edit is set.
struct ParameterField {
    QString key;
    QSpinBox* spinBox;
    QLineEdit* edit;
    // A step of 0 leaves every trial point of a fit at its start point.
    bool isStepSize;
};

// The keys must match the names the optimizer reports, letter for letter: updateWidgets() looks
// each one up in parameterNames() and uses the position found without a check for -1. The default
// case serves the Fletch page.
std::vector<ParameterField> pageFields(const Ui_OptimizerSetupDialog& ui, int type)
{
    switch (type) {
    case QuasiNewtonOptimizer::typeId:
        return {{QStringLiteral("maxIterations"), ui.quasiNewtonMaxIterSpinBox, nullptr, false},
                {QStringLiteral("gradConv"), nullptr, ui.quasiNewtonGradLineEdit, false}};
    case DirectionSetOptimizer::typeId:
        return {{QStringLiteral("maxIterations"), ui.directionSetMaxIterSpinBox, nullptr, false},
                {QStringLiteral("funcTolerance"), nullptr, ui.directionSetFuncTolLineEdit, false}};
    case SimplexOptimizer::typeId:
        return {
            {QStringLiteral("maxFuncEvalualtions"), ui.simplexMaxIterationsSpinBox, nullptr, false},
            {QStringLiteral("convergenceTolerance"), nullptr, ui.simplexToleranceLineEdit, false},
            {QStringLiteral("stepSize"), nullptr, ui.simplexStepSizeLineEdit, true}};
    default:
        return {{QStringLiteral("maxIterations"), ui.fletchMaxIterationsSpinBox, nullptr, false},
                {QStringLiteral("precision"), nullptr, ui.fletchPrecisionLineEdit, false},
                {QStringLiteral("stepSize"), nullptr, ui.fletchStepSizeLineEdit, true}};
    }
}

// The text form is stored in the C locale, so the edits read and show numbers that way too;
// a group separator would be read as the end of the number.
QLocale numberLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QString numberText(double value)
{
    // Six significant digits are for display: 0.000012345678 is shown as 1.23457e-05.
    return QString::number(value, 'g', 6);
}

// The validators let unfinished entries through ("", "-", "1e"); those read as 0.
double editValue(const QLineEdit* edit)
{
    bool ok = false;
    const double value = edit->text().toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

OptimizerSetupDialog::OptimizerSetupDialog(const QString& optimizerText, int defaultType,
                                           double endingCriterion, QWidget* parent)
    : QDialog(parent), optimizer_(createOptimizerFromString(optimizerText)),
      optimizerText_(optimizerText),
      // The factory's reading of the type, so that an unknown one selects Fletch as it builds.
      defaultType_(createOptimizer(defaultType)->type()), endingCriterion_(endingCriterion),
      ui_(std::make_unique<Ui_OptimizerSetupDialog>())
{
    ui_->setupUi(this);
    setLocale(numberLocale());
    ui_->endingCriterionLineEdit->setText(numberText(endingCriterion_));

    connect(ui_->restoreButton, &QPushButton::clicked, this,
            &OptimizerSetupDialog::onRestoreDefaults);
    connect(ui_->applyButton, &QPushButton::clicked, this, &OptimizerSetupDialog::onApply);
    connect(ui_->doneButton, &QPushButton::clicked, this, &OptimizerSetupDialog::onDone);
    for (QSpinBox* spinBox : {ui_->fletchMaxIterationsSpinBox, ui_->quasiNewtonMaxIterSpinBox,
                              ui_->directionSetMaxIterSpinBox, ui_->simplexMaxIterationsSpinBox})
        connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), this,
                &OptimizerSetupDialog::onValueChanged);
    for (QLineEdit* edit :
         {ui_->fletchPrecisionLineEdit, ui_->fletchStepSizeLineEdit, ui_->quasiNewtonGradLineEdit,
          ui_->directionSetFuncTolLineEdit, ui_->simplexToleranceLineEdit,
          ui_->simplexStepSizeLineEdit, ui_->endingCriterionLineEdit}) {
        // textEdited is emitted for typing but not for setText(), so filling an edit does not
        // count as a change by the user. The spin boxes' valueChanged is emitted in both cases.
        connect(edit, &QLineEdit::textEdited, this, &OptimizerSetupDialog::onValueChanged);
        auto* validator = new QDoubleValidator(edit);
        // The validator gets the same number rules as the dialog, so that what it lets through
        // fits the C-locale reading in editValue().
        validator->setLocale(numberLocale());
        edit->setValidator(validator);
    }

    // Combo box index, page index and optimizer type share one numbering. The index is set before
    // onIndexChanged() is connected; otherwise the signal would replace the optimizer read from
    // the text by a new one of the same type and lose its parameters.
    ui_->optimizerComboBox->setCurrentIndex(optimizer_->type());
    ui_->stackedWidget->setCurrentIndex(optimizer_->type());
    updateWidgets();
    connect(ui_->optimizerComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &OptimizerSetupDialog::onIndexChanged);
    // updateWidgets() has just enabled the button, but a dialog that was only opened has nothing
    // to save.
    ui_->applyButton->setEnabled(false);
}

OptimizerSetupDialog::~OptimizerSetupDialog() = default;

// Copies the working optimizer into its page. Values are found by key, so the optimizer may list
// its parameters in another order than the page does.
void OptimizerSetupDialog::updateWidgets()
{
    const QStringList names = optimizer_->parameterNames();
    const QStringList values = optimizer_->parameterValues();
    for (const ParameterField& field : pageFields(*ui_, optimizer_->type())) {
        const QString value = values.at(names.indexOf(field.key));
        if (field.spinBox)
            field.spinBox->setValue(value.toInt());
        else
            field.edit->setText(value);
    }
    // The text follows a type change at once, before any apply. A caller must therefore use it
    // only after the dialog was accepted.
    optimizerText_ = optimizer_->toString();
    // Shows the last applied criterion again, so an entry that was typed but not applied is
    // dropped on a type change.
    ui_->endingCriterionLineEdit->setText(numberText(endingCriterion_));
    ui_->applyButton->setEnabled(true);
}

void OptimizerSetupDialog::onIndexChanged(int index)
{
    // The new optimizer is built from the type alone; parameters entered for the previous type are
    // not carried over.
    optimizer_ = createOptimizer(index);
    updateWidgets();
}

void OptimizerSetupDialog::onRestoreDefaults()
{
    ui_->optimizerComboBox->setCurrentIndex(defaultType_);
}

void OptimizerSetupDialog::onApply()
{
    applyFields();
}

void OptimizerSetupDialog::onDone()
{
    // A disabled Apply button means that nothing has changed since the dialog opened or since the
    // last apply, so there is nothing to ask.
    if (!ui_->applyButton->isEnabled()) {
        accept();
        return;
    }
    QMessageBox box;
    box.setWindowTitle(messageTitle);
    box.setText(QStringLiteral("There are unsaved changes"));
    box.setInformativeText(QStringLiteral("Do you want to save your changes?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    switch (prompter().exec(&box)) {
    case QMessageBox::Save:
        // If a value is refused, the dialog stays open with the cursor in the field concerned.
        if (applyFields())
            accept();
        break;
    case QMessageBox::Discard:
        // Ends with Rejected, which tells the caller to ignore the text, even if a type change has
        // already altered it.
        reject();
        break;
    // Cancel returns to the dialog with the entries untouched.
    default:
        break;
    }
}

void OptimizerSetupDialog::onValueChanged()
{
    ui_->applyButton->setEnabled(true);
}

// Works in two steps: all values are collected and checked first, and the members change only
// after the last check. An early return therefore leaves optimizer, text and criterion as they
// were, and Apply stays enabled.
bool OptimizerSetupDialog::applyFields()
{
    const std::vector<ParameterField> fields = pageFields(*ui_, optimizer_->type());
    QStringList names;
    QStringList values;
    for (const ParameterField& field : fields) {
        names << field.key;
        if (field.spinBox) {
            values << QString::number(field.spinBox->value());
            continue;
        }
        const double value = editValue(field.edit);
        // Unfinished entries read as 0, so an empty step size or "1e" is refused here as well.
        if (field.isStepSize && value == 0.0) {
            refuse(field.edit, QStringLiteral("The proportional step size must be a number other "
                                              "than 0: with a step of 0 every fit stays at its "
                                              "start values."));
            return false;
        }
        // Seventeen significant digits bring back the identical double when the text is read
        // again; 0.1 is written as 0.10000000000000001.
        values << QString::number(value, 'g', 17);
    }
    const double criterion = editValue(ui_->endingCriterionLineEdit);
    // Zero is allowed, and an empty edit counts as zero; -0.5 is refused.
    if (criterion < 0.0) {
        refuse(ui_->endingCriterionLineEdit,
               QStringLiteral("The ending criterion must not be negative: a fit would never "
                              "count as stable."));
        return false;
    }

    optimizer_->setParameters(names, values);
    optimizerText_ = optimizer_->toString();
    endingCriterion_ = criterion;
    ui_->applyButton->setEnabled(false);
    return true;
}

void OptimizerSetupDialog::refuse(QLineEdit* edit, const QString& reason)
{
    prompter().warning(this, messageTitle, reason);
    // Focus and selection are set after the message, so the next keystroke replaces the refused
    // text.
    edit->setFocus();
    edit->selectAll();
}

} // namespace zor
