/*
 * Edits a fixed set of stored settings through spin boxes and a check box. The fields are compared
 * with two baselines: the live settings decide whether Apply is enabled and whether closing
 * prompts, while the snapshot shown_ decides whether the user has edited and so whether a reload
 * may overwrite the fields. loadSettings() renews the fields and the snapshot together. Apply
 * writes the settings as a group and finishes in a callback, which either moves the snapshot on
 * and emits the change signals or checks the Apply button again.
 */
#include "panels/settings/SorelSettingsWidget.h"

#include "framework/mainwindow/Prompter.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QCloseEvent>
#include <QEvent>

using namespace sorel;

namespace {

int stored(int key)
{
    return SorelSettings::instance()->value(key).toInt();
}

bool storedBool(int key)
{
    return SorelSettings::instance()->value(key).toBool();
}

} // namespace

SorelSettingsWidget::SorelSettingsWidget()
{
    setupUi(this);
    // Loaded before the connections below, so filling the fields does not run onSettingChanged()
    // yet.
    loadSettings();
    for (QSpinBox* spin : {precisionEstSpin_, precisionErrSpin_, graphWidthSpin_, graphHeightSpin_,
                           tagLifeBootIterationSpinBox_, fullVarianceIterationSpinBox_})
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this,
                &SorelSettingsWidget::onSettingChanged);
    connect(disableTagsCheckBox_, &QCheckBox::toggled, this,
            &SorelSettingsWidget::onSettingChanged);
    connect(applyButton_, &QPushButton::clicked, this, &SorelSettingsWidget::onApplyClicked);
    disableTagsCheckBox_->setChecked(storedBool(TagLifeCorrectionsDisabledKey));
}

void SorelSettingsWidget::loadSettings()
{
    precisionEstSpin_->setValue(stored(PrecisionEstKey));
    precisionErrSpin_->setValue(stored(PrecisionErrKey));
    graphHeightSpin_->setValue(stored(GraphOutputHeightKey));
    graphWidthSpin_->setValue(stored(GraphOutputWidthKey));
    tagLifeBootIterationSpinBox_->setValue(stored(TagLifeBootstrapIterationsKey));
    fullVarianceIterationSpinBox_->setValue(stored(FullVarianceBootstrapIterationsKey));
    disableTagsCheckBox_->setChecked(storedBool(TagLifeCorrectionsDisabledKey));
    // Once connected, each setValue() above that changes a field runs onSettingChanged(), which
    // can enable Apply halfway through the load, so it is switched off at the end.
    applyButton_->setEnabled(false);
    // Taken from the fields, not the settings: a spin box clamps a value outside its range, and
    // the clamped value must not count as a user edit.
    shown_ = fieldValues();
}

QVector<int> SorelSettingsWidget::fieldValues() const
{
    return {precisionEstSpin_->value(),
            precisionErrSpin_->value(),
            graphHeightSpin_->value(),
            graphWidthSpin_->value(),
            tagLifeBootIterationSpinBox_->value(),
            fullVarianceIterationSpinBox_->value(),
            disableTagsCheckBox_->isChecked() ? 1 : 0};
}

bool SorelSettingsWidget::hasUserEdits() const
{
    // With 100 iterations loaded and 500 then stored elsewhere, fields and snapshot still agree on
    // 100, so this is false although hasUnappliedChanges() is true.
    return fieldValues() != shown_;
}

bool SorelSettingsWidget::precisionDiffers() const
{
    return precisionEstSpin_->value() != stored(PrecisionEstKey) ||
           precisionErrSpin_->value() != stored(PrecisionErrKey);
}

bool SorelSettingsWidget::disabledDiffers() const
{
    return disableTagsCheckBox_->isChecked() != storedBool(TagLifeCorrectionsDisabledKey);
}

bool SorelSettingsWidget::hasUnappliedChanges() const
{
    return precisionDiffers() || disabledDiffers() ||
           graphWidthSpin_->value() != stored(GraphOutputWidthKey) ||
           graphHeightSpin_->value() != stored(GraphOutputHeightKey) ||
           tagLifeBootIterationSpinBox_->value() != stored(TagLifeBootstrapIterationsKey) ||
           fullVarianceIterationSpinBox_->value() != stored(FullVarianceBootstrapIterationsKey);
}

void SorelSettingsWidget::onSettingChanged()
{
    applyButton_->setEnabled(hasUnappliedChanges());
}

void SorelSettingsWidget::onApplyClicked()
{
    // The differences are taken before the write; once the settings hold the field values there
    // would be nothing left to signal.
    const bool precision = precisionDiffers();
    const bool disabled = disabledDiffers();
    // The user may go on editing before the callback runs; keeping the values actually written
    // lets those later edits still count as edits.
    const QVector<int> applied = fieldValues();
    SorelSettings* settings = SorelSettings::instance();
    const zor::ZorSettings::WriteMark mark = settings->writeMark();
    {
        // All stored or none, so that a refusal leaves nothing changed that is not signalled.
        const zor::ZorSettings::WriteGroup apply(*settings);
        settings->setValue(PrecisionEstKey, precisionEstSpin_->value());
        settings->setValue(PrecisionErrKey, precisionErrSpin_->value());
        settings->setValue(GraphOutputHeightKey, graphHeightSpin_->value());
        settings->setValue(GraphOutputWidthKey, graphWidthSpin_->value());
        settings->setValue(TagLifeBootstrapIterationsKey, tagLifeBootIterationSpinBox_->value());
        settings->setValue(FullVarianceBootstrapIterationsKey,
                           fullVarianceIterationSpinBox_->value());
        settings->setValue(TagLifeCorrectionsDisabledKey, disableTagsCheckBox_->isChecked());
    }
    applyButton_->setEnabled(false);
    // The signals tell of settings in the table: a refused write leaves every field's setting
    // as it was and this panel with its edits to apply again.
    settings->whenWritten(mark, this, [this, precision, disabled, applied](bool written) {
        if (!written) {
            onSettingChanged();
            return;
        }
        shown_ = applied;
        if (precision)
            emit precisionChanged();
        if (disabled)
            emit tagLifeDisabledChanged();
    });
}

void SorelSettingsWidget::onDoneClicked()
{
    loadSettings();
}

void SorelSettingsWidget::closeEvent(QCloseEvent* event)
{
    // The prompt appears only with changes pending, and any answer but Yes keeps the panel open.
    if (hasUnappliedChanges() &&
        zor::prompter().message(this, QMessageBox::Warning, tr("Confirm exit"),
                                tr("You have un-applied changes. Quit anyway?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                                Qt::PlainText) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // Drops the edits, so the next showing starts from the stored values.
    loadSettings();
    event->accept();
}

void SorelSettingsWidget::showEvent(QShowEvent* event)
{
    if (!hasUserEdits())
        loadSettings();
    QWidget::showEvent(event);
}

void SorelSettingsWidget::changeEvent(QEvent* event)
{
    // The event comes for disabling as well as enabling, hence isEnabled(); a hidden panel is left
    // to showEvent().
    if (event->type() == QEvent::EnabledChange && isEnabled() && isVisible() && !hasUserEdits())
        loadSettings();
    QWidget::changeEvent(event);
}
