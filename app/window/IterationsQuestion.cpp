/*
 * Sets up an integer input dialog and lets the prompter run it.
 */
#include "app/window/IterationsQuestion.h"

#include "framework/mainwindow/Prompter.h"

#include <QInputDialog>

namespace sorel {

bool askIterations(QWidget* parent, const QString& title, int initial, int* iterations)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(QStringLiteral("Enter the number of bootstrap iterations"));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(100, 1000000);
    dialog.setIntStep(100);
    // Set after the range, which bounds it: an initial value of 50 would show as 100.
    dialog.setIntValue(initial);
    // The target is written only after acceptance, so the caller's number survives a cancel.
    if (zor::prompter().exec(&dialog) != QDialog::Accepted)
        return false;
    *iterations = dialog.intValue();
    return true;
}

} // namespace sorel
