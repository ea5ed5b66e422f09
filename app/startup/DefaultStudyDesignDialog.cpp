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
    return radios().checkedDesign();
}

void DefaultStudyDesignDialog::setDesign(int design)
{
    radios().check(design);
}

DesignRadioButtons DefaultStudyDesignDialog::radios() const
{
    return {ui_->singleReleaseRadio_, ui_->pairedReleaseRadio_, ui_->tripleReleaseRadio_};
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
