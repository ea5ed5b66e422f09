/*
 * Runs the Apply and close sequence shared by the set-up panels, which supply
 * hasUnappliedChanges(), apply() and, where needed, discardEdits(). A derived constructor must
 * call initButtons() before anything can reach the base refreshButtons(), since apply_ is null
 * until then.
 */
#include "panels/setup/SetUpPanel.h"

#include "framework/mainwindow/Prompter.h"

#include <QCloseEvent>
#include <QPushButton>

SetUpPanel::SetUpPanel(bool promptsOnClose) : promptsOnClose_(promptsOnClose)
{
}

QAbstractButton* SetUpPanel::doneButton()
{
    return done_;
}

bool SetUpPanel::confirmExit(QWidget* parent)
{
    return zor::prompter().message(parent, QMessageBox::Warning, QStringLiteral("Confirm exit"),
                                   QStringLiteral("You have un-applied changes. Quit anyway?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                                   Qt::AutoText) == QMessageBox::Yes;
}

void SetUpPanel::initButtons(QPushButton* apply, QPushButton* done)
{
    apply_ = apply;
    done_ = done;
    apply_->setEnabled(false);
    connect(apply_, &QPushButton::clicked, this, &SetUpPanel::onApplyButtonClicked);
}

void SetUpPanel::onApplyButtonClicked(bool)
{
    apply_->setEnabled(false);
    apply();
    // Checks afresh: if the settings do not match the models after apply(), the button is enabled
    // again.
    refreshButtons();
}

void SetUpPanel::onModelDataChanged(const QModelIndex&, const QModelIndex&)
{
    refreshButtons();
}

void SetUpPanel::refreshButtons()
{
    apply_->setEnabled(hasUnappliedChanges());
}

void SetUpPanel::closeEvent(QCloseEvent* event)
{
    if (promptsOnClose_) {
        if (hasUnappliedChanges() && !confirmExit(this)) {
            event->ignore();
            return;
        }
        // Runs for each accepted close of a prompting panel, even with no unapplied changes.
        discardEdits();
    }
    event->accept();
}
