#pragma once

#include "app/dialogs/DesignRadioButtons.h"
#include <QDialog>
#include <memory>

class Ui_DefaultStudyDesignDialog;

// The start-up dialog: the default study design and whether to ask again next time.
class DefaultStudyDesignDialog : public QDialog {
    Q_OBJECT

public:
    DefaultStudyDesignDialog(QWidget* parent = nullptr, const char* name = nullptr,
                             bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DefaultStudyDesignDialog() override;

    // 0 single, 1 paired, otherwise 2 (a sorel::StudyType).
    int selectedDesign() const;
    // Checks single for 0, paired for 1, the triple design for any other value.
    void setDesign(int design);
    void setVersion(const QString& version);
    QString version() const;
    bool askEachTime() const;
    void setAskEachTime(bool ask);

private:
    DesignRadioButtons radios() const;
    std::unique_ptr<Ui_DefaultStudyDesignDialog> ui_;
};
