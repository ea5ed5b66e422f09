#pragma once

#include "app/dialogs/DesignRadioButtons.h"
#include <QDialog>
#include <memory>

class QPushButton;
class Ui_StudyDesignDialog;

// The run-time choice of the study design, shown in a sub-window of the main window.
class StudyDesignDialog : public QDialog {
    Q_OBJECT

public:
    explicit StudyDesignDialog(QWidget* parent = nullptr);
    ~StudyDesignDialog() override;

    // 0 single, 1 paired, otherwise 2 (a sorel::StudyType).
    int selectedDesign() const;
    // Checks single for 0, paired for 1, the triple design for any other value.
    void setDesign(int design);

    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

private:
    DesignRadioButtons radios() const;
    std::unique_ptr<Ui_StudyDesignDialog> ui_;
};
