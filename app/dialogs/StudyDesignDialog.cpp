/*
 * Puts a generated form behind a small interface that speaks in design numbers. Reading and
 * setting both go through radios(), while the buttons are handed out for the caller to connect.
 */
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
    return radios().checkedDesign();
}

void StudyDesignDialog::setDesign(int design)
{
    radios().check(design);
}

// The order must match the members of DesignRadioButtons: single, paired, triple. The struct only
// borrows pointers that the form's widgets own.
DesignRadioButtons StudyDesignDialog::radios() const
{
    return {ui_->singleReleaseRadio_, ui_->pairedReleaseRadio_, ui_->tripleReleaseRadio_};
}

QPushButton* StudyDesignDialog::okButton() const
{
    return ui_->okButton_;
}

QPushButton* StudyDesignDialog::cancelButton() const
{
    return ui_->cancelButton_;
}
