#include "app/startup/DefaultStudyDesignDialog.h"

#include "ui_DefaultStudyDesignDialog.h"

DefaultStudyDesignDialog::DefaultStudyDesignDialog(QWidget* parent, const char* name, bool modal,
                                                   Qt::WindowFlags flags)
    : QDialog(parent, flags), ui_(std::make_unique<Ui_DefaultStudyDesignDialog>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    ui_->setupUi(this);
}

DefaultStudyDesignDialog::~DefaultStudyDesignDialog() = default;

int DefaultStudyDesignDialog::selectedDesign() const
{
    if (ui_->singleReleaseRadio_->isChecked())
        return 0;
    if (ui_->pairedReleaseRadio_->isChecked())
        return 1;
    return 2;
}

void DefaultStudyDesignDialog::setDesign(int design)
{
    if (design == 0)
        ui_->singleReleaseRadio_->setChecked(true);
    else if (design == 1)
        ui_->pairedReleaseRadio_->setChecked(true);
    else
        ui_->tripleReleaseRadio_->setChecked(true);
}

void DefaultStudyDesignDialog::setVersion(const QString& version)
{
    ui_->versionLabel_->setText(version);
}

QString DefaultStudyDesignDialog::version() const
{
    return ui_->versionLabel_->text();
}

bool DefaultStudyDesignDialog::askEachTime() const
{
    return ui_->showDialogCheckBox_->isChecked();
}

void DefaultStudyDesignDialog::setAskEachTime(bool ask)
{
    ui_->showDialogCheckBox_->setChecked(ask);
}
