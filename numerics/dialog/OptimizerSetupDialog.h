#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLineEdit;

namespace zor {

class OptimizerI;
class Ui_OptimizerSetupDialog;

// Lets the user choose the minimiser of the estimations, edit its parameters and the ending
// criterion of the re-estimation loop. It works on the optimizer text form and stores nothing
// itself: after exec() returns Accepted the caller reads optimizerText() and endingCriterion().
// Numbers are shown and read in the C locale, whatever the user's locale, because the text form
// is stored that way.
class OptimizerSetupDialog : public QDialog {
    Q_OBJECT

public:
    // optimizerText is the current text form, defaultType the type "Restore Defaults" selects.
    OptimizerSetupDialog(const QString& optimizerText, int defaultType, double endingCriterion,
                         QWidget* parent = nullptr);
    ~OptimizerSetupDialog() override;

    // The text given to the constructor, then the working optimizer's text after each type change
    // and each apply.
    QString optimizerText() const { return optimizerText_; }
    // The criterion given to the constructor, replaced by the edit's value on each apply.
    double endingCriterion() const { return endingCriterion_; }

private slots:
    void onIndexChanged(int index);
    void onRestoreDefaults();
    void onApply();
    void onDone();
    void onValueChanged();

private:
    void updateWidgets();
    // Reads the current page and the ending criterion into the optimizer and the stored values.
    // A value that would make a fit return its start point or never end is refused with a message
    // naming the field, and then nothing is applied. Returns whether the values were applied.
    bool applyFields();
    // Shows why the edit's value is refused and puts the cursor there.
    void refuse(QLineEdit* edit, const QString& reason);

    std::unique_ptr<OptimizerI> optimizer_;
    QString optimizerText_;
    int defaultType_;
    double endingCriterion_;
    std::unique_ptr<Ui_OptimizerSetupDialog> ui_;
};

} // namespace zor
