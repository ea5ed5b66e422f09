#pragma once

#include <QVariantMap>
#include <QWizard>
#include <QWizardPage>

#include "ui_ReleaseTypeSelectionPage.h"

class QLabel;
class QTableView;
class ReleaseSiteMappingModel;

// Walks the user of a single-release study through the choice of the release that forms the
// analysis: one actual release (R1) or a virtual release (V1) formed from one or more actual
// releases. Finish stores the grid and the choice; closing the window stores nothing and gives
// the shared model back the role column and marks it had when the wizard started.
class ReleaseSiteMappingWizard : public QWizard {
    Q_OBJECT

public:
    enum PageId { TypePage = 0, VirtualPage = 1, ActualPage = 2, ReviewPageId = 3 };

    explicit ReleaseSiteMappingWizard(ReleaseSiteMappingModel* model);

    // Any end but Finish restores the model as the wizard found it.
    void done(int result) override;

public slots:
    // Saves the grid under release_site_mapping and the choice under using_virtual_release.
    void onFinishedButtonClicked();

protected:
    // Entering the start page notes the model's role column and marks.
    void initializePage(int id) override;

private:
    ReleaseSiteMappingModel* model_;
    bool started_ = false;
    bool startedVirtual_ = false;
    QVariantMap startedMarks_;
};

// "Select Release Type": actual or virtual, starting from using_virtual_release.
class ReleaseTypeSelectionPage : public QWizardPage, public Ui_ReleaseTypeSelectionPage {
    Q_OBJECT

public:
    ReleaseTypeSelectionPage();
    // The actual page for an actual release, else the virtual page.
    int nextId() const override;
};

// A page showing the grid; entering it sets the model's single role column.
class ReleaseMappingPage : public QWizardPage {
    Q_OBJECT

public:
    QTableView* view() const { return view_; }
    int nextId() const override;
    // The column becomes "V1" on the virtual page, "R1" (first marked release only) on the
    // actual page.
    void initializePage() override;

protected:
    ReleaseMappingPage(ReleaseSiteMappingModel* model, bool virtualRelease, const QString& title,
                       const QString& subTitle);

private:
    QTableView* view_;
    bool virtualRelease_;
};

class VirtualReleaseMappingPage : public ReleaseMappingPage {
    Q_OBJECT

public:
    explicit VirtualReleaseMappingPage(ReleaseSiteMappingModel* model);
};

class ActualReleaseMappingPage : public ReleaseMappingPage {
    Q_OBJECT

public:
    explicit ActualReleaseMappingPage(ReleaseSiteMappingModel* model);
};

// "Review": what the user chose and how to accept it.
class ReviewPage : public QWizardPage {
    Q_OBJECT

public:
    explicit ReviewPage(ReleaseSiteMappingModel* model);
    QLabel* label() const { return label_; }
    void initializePage() override;

private:
    ReleaseSiteMappingModel* model_;
    QLabel* label_;
};
