/*
 * Lets the user assign roles to releases in a grid and, in a single-release study, choose a
 * virtual release by a check box. The model holds the marks and the current role column, and the
 * box mirrors that column: a click pushes the box's state to the model, a model reset pulls the
 * model's state back into the box. Apply saves the marks and then the flag; discarding restores
 * the flag and then the marks.
 */
#include "panels/setup/ReleaseSiteMappingWidget.h"

#include "panels/models/ReleaseSiteMappingModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QCheckBox>

ReleaseSiteMappingWidget::ReleaseSiteMappingWidget(ReleaseSiteMappingModel* model)
    : SetUpPanel(true), model_(model)
{
    setupUi(this);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            &ReleaseSiteMappingWidget::onModelDataChanged);
    tableView_->setModel(model_);
    description_->setText(QStringLiteral("Check the box under the role for the given release."));
    initButtons(applyButton_, doneButton_);

    SorelSettings* settings = SorelSettings::instance();
    // Decided once at construction; in other study types virtualCheckBox_ stays null, and apply(),
    // discardEdits() and hasUnappliedChanges() test for that.
    if (settings->value(sorel::StudyTypeKey).toInt() == sorel::SingleReleaseStudy) {
        virtualCheckBox_ = new QCheckBox(QStringLiteral("Define virtual release"), this);
        virtualCheckBox_->setObjectName(QStringLiteral("virtualCheckBox_"));
        virtualCheckBox_->setChecked(settings->value(sorel::UsingVirtualReleaseKey).toBool());
        // clicked fires for the user's clicks but not for setChecked(), so showModelRoleColumn()
        // does not loop back into the model.
        connect(virtualCheckBox_, &QCheckBox::clicked, this,
                &ReleaseSiteMappingWidget::onVirtualCheckBoxClicked);
        // The wizard shares the model: the box follows every change of its role column, so
        // Apply never stores the flag of one column with the marks of the other.
        connect(model_, &QAbstractItemModel::modelReset, this,
                &ReleaseSiteMappingWidget::showModelRoleColumn);
        tableLayout_->addWidget(virtualCheckBox_);
    }
}

bool ReleaseSiteMappingWidget::hasUnappliedChanges() const
{
    if (model_->isModified())
        return true;
    return virtualCheckBox_ &&
           virtualCheckBox_->isChecked() !=
               SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool();
}

void ReleaseSiteMappingWidget::onVirtualCheckBoxClicked()
{
    model_->setVirtualRelease(virtualCheckBox_->isChecked());
    refreshButtons();
}

void ReleaseSiteMappingWidget::showModelRoleColumn()
{
    virtualCheckBox_->setChecked(model_->isVirtualRelease());
    refreshButtons();
}

void ReleaseSiteMappingWidget::apply()
{
    model_->save();
    if (virtualCheckBox_)
        SorelSettings::instance()->setValue(sorel::UsingVirtualReleaseKey,
                                            virtualCheckBox_->isChecked());
    emit releaseMappingChanged();
}

void ReleaseSiteMappingWidget::discardEdits()
{
    if (virtualCheckBox_)
        model_->setVirtualRelease(
            SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool());
    // Comes last, so that the stored marks stand whatever the column change did to the grid.
    model_->revert();
}
