/*
 * Wraps the generated form of the start-up question behind plain getters and setters. The widgets
 * themselves hold the state: the caller fills them before showing the dialog and reads them after
 * it was accepted. Both directions of the design go through one group of three radio buttons, so
 * reading and checking use the same numbering.
 */
#include "app/startup/DefaultStudyDesignDialog.h"

#include "ui_DefaultStudyDesignDialog.h"

#include <QRadioButton>

namespace {

// The dialog's dark green reaches every widget in it, and the style then draws the radio
// indicators dark on it: they are drawn as white rings instead, the checked one with a white
// centre.
const char* const RadioIndicatorStyle =
    "QRadioButton::indicator { width: 10px; height: 10px; border: 2px solid #ffffff;"
    " border-radius: 7px; background-color: #006400; }"
    "QRadioButton::indicator:checked { background-color: qradialgradient(cx: 0.5, cy: 0.5,"
    " radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 #ffffff, stop: 0.55 #ffffff, stop: 0.65 #006400,"
    " stop: 1 #006400); }";

} // namespace

DefaultStudyDesignDialog::DefaultStudyDesignDialog(QWidget* parent, const char* name, bool modal,
                                                   Qt::WindowFlags flags)
    : QDialog(parent, flags), ui_(std::make_unique<Ui_DefaultStudyDesignDialog>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    ui_->setupUi(this);
    // Must follow setupUi, which creates the radio buttons.
    const DesignRadioButtons buttons = radios();
    for (QRadioButton* radio : {buttons.single, buttons.paired, buttons.triple})
        radio->setStyleSheet(QString::fromLatin1(RadioIndicatorStyle));
}

// Defined here because the unique_ptr must see the whole Ui class to delete it, and the header
// only declares that class.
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
    // Filled by position: single, paired, triple stand for the designs 0, 1 and 2, so exchanging
    // two of them would exchange the designs read and set.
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
