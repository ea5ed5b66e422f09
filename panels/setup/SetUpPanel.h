#pragma once

#include "framework/mainwindow/ZorSubWidget.h"

#include <QModelIndex>

class QCloseEvent;
class QPushButton;

// Base of the set-up panels: edits change only the panel's models; "Apply" writes them to the
// settings and is enabled exactly while the models differ from what the settings hold, read
// afresh at every check. Panels that prompt ask before closing with unapplied changes and, when
// allowed to close, reload the applied state.
class SetUpPanel : public zor::ZorSubWidget {
    Q_OBJECT

public:
    QAbstractButton* doneButton() override;
    // The models differ from the applied state in the settings.
    virtual bool hasUnappliedChanges() const = 0;

    // "Confirm exit": whether the user chose to quit with unapplied changes.
    static bool confirmExit(QWidget* parent);

public slots:
    void onApplyButtonClicked(bool checked = false);
    void onModelDataChanged(const QModelIndex& topLeft = QModelIndex(),
                            const QModelIndex& bottomRight = QModelIndex());

protected:
    explicit SetUpPanel(bool promptsOnClose);

    // Disables apply and connects both buttons' clicks; call after the form's set-up.
    void initButtons(QPushButton* apply, QPushButton* done);
    // Enables the panel's buttons from the change test.
    virtual void refreshButtons();
    // Writes the models to the settings and announces the change where the panel does.
    virtual void apply() = 0;
    // Reloads the applied state after a close the user allowed.
    virtual void discardEdits() {}

    void closeEvent(QCloseEvent* event) override;

    QPushButton* applyButton() const { return apply_; }

private:
    bool promptsOnClose_;
    QPushButton* apply_ = nullptr;
    QPushButton* done_ = nullptr;
};
