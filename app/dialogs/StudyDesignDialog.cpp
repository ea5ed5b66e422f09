#include "app/dialogs/StudyDesignDialog.h"

#include "ui_StudyDesignDialog.h"

StudyDesignDialog::StudyDesignDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_StudyDesignDialog>())
{
    ui_->setupUi(this);
}

StudyDesignDialog::~StudyDesignDialog() = default;

int StudyDesignDialog::selectedDesign() const
{
    if (ui_->singleReleaseRadio_->isChecked())
        return 0;
    if (ui_->pairedReleaseRadio_->isChecked())
        return 1;
    return 2;
}

void StudyDesignDialog::setDesign(int design)
{
    if (design == 0)
        ui_->singleReleaseRadio_->setChecked(true);
    else if (design == 1)
        ui_->pairedReleaseRadio_->setChecked(true);
    else
        ui_->tripleReleaseRadio_->setChecked(true);
}

QPushButton* StudyDesignDialog::okButton() const
{
    return ui_->okButton_;
}

QPushButton* StudyDesignDialog::cancelButton() const
{
    return ui_->cancelButton_;
}
