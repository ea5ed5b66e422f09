/*
 * Leads from the choice of release type to one of two mapping pages and on to a review, with the
 * radio buttons of the first page deciding the branch. The mapping and review pages work directly
 * on one shared model, so edits take effect there before the user finishes. For that reason the
 * wizard records the model's state when the start page opens and puts it back if the dialog ends
 * without being accepted. Finish saves the model and stores the release type beside it.
 */
#include "panels/wizard/ReleaseSiteMappingWizard.h"

#include "panels/models/ReleaseSiteMappingModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The type page registers the field under this name, and the review page and the Finish handler
// read it by the same name.
const char* const VirtualField = "virtualReleaseRadioButton";

} // namespace

// The model is kept as a plain pointer by the wizard and its pages, so it must outlive them.
ReleaseSiteMappingWizard::ReleaseSiteMappingWizard(ReleaseSiteMappingModel* model) : model_(model)
{
    setWindowTitle(QStringLiteral("Release Site Mapping Wizard"));
    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/images/logo.png")));
    setPage(TypePage, new ReleaseTypeSelectionPage);
    setPage(VirtualPage, new VirtualReleaseMappingPage(model));
    setPage(ActualPage, new ActualReleaseMappingPage(model));
    setPage(ReviewPageId, new ReviewPage(model));
    setStartId(TypePage);
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::HaveHelpButton, false);
    // Even without a Cancel button, Escape or closing the window rejects the dialog, and done()
    // has to cope with that.
    setOption(QWizard::NoCancelButton, true);
    connect(button(QWizard::FinishButton), &QAbstractButton::clicked, this,
            &ReleaseSiteMappingWizard::onFinishedButtonClicked);
}

void ReleaseSiteMappingWizard::initializePage(int id)
{
    // QWizard calls this when a page is entered by starting or by Next, not by Back, so returning
    // to the start page does not replace the recorded state with edited marks.
    if (id == startId()) {
        started_ = true;
        startedVirtual_ = model_->isVirtualRelease();
        startedMarks_ = model_->checkMapAsVariantMap();
    }
    QWizard::initializePage(id);
}

void ReleaseSiteMappingWizard::done(int result)
{
    // The mapping pages switch the shared model's role column; left so, a later Apply of the
    // panel would store roles of the column the stored flag does not name.
    if (result != QDialog::Accepted && started_) {
        // Flag and marks were recorded together, so they go back together, the flag first so that
        // the model is in its earlier mode when the marks arrive.
        model_->setVirtualRelease(startedVirtual_);
        model_->setCheckMap(startedMarks_);
    }
    QWizard::done(result);
}

void ReleaseSiteMappingWizard::onFinishedButtonClicked()
{
    // Finish ends the dialog as accepted, for which done() restores nothing, so the edited marks
    // are what is saved. The field agrees with the model's mode, because the same radio buttons
    // chose the mapping page that set it.
    model_->save();
    SorelSettings::instance()->setValue(sorel::UsingVirtualReleaseKey,
                                        field(QString::fromLatin1(VirtualField)).toBool());
}

ReleaseTypeSelectionPage::ReleaseTypeSelectionPage()
{
    setupUi(this);
    setTitle(QStringLiteral("Select Release Type"));
    const bool stored = SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool();
    // A setting never stored reads as false and selects the actual release.
    actualReleaseRadioButton->setChecked(!stored);
    virtualReleaseRadioButton->setChecked(stored);
    registerField(QString::fromLatin1(VirtualField), virtualReleaseRadioButton);
}

int ReleaseTypeSelectionPage::nextId() const
{
    return actualReleaseRadioButton->isChecked() ? ReleaseSiteMappingWizard::ActualPage
                                                 : ReleaseSiteMappingWizard::VirtualPage;
}

ReleaseMappingPage::ReleaseMappingPage(ReleaseSiteMappingModel* model, bool virtualRelease,
                                       const QString& title, const QString& subTitle)
    : view_(new QTableView(this)), virtualRelease_(virtualRelease)
{
    setTitle(title);
    setSubTitle(subTitle);
    view_->setModel(model);
    auto* layout = new QGridLayout(this);
    layout->addWidget(view_, 0, 0);
}

int ReleaseMappingPage::nextId() const
{
    // The default would go on to the next higher page id, which could be the other mapping page.
    return ReleaseSiteMappingWizard::ReviewPageId;
}

void ReleaseMappingPage::initializePage()
{
    // Done on entry and not in the constructor because both mapping pages share the model: after
    // going back and taking the other branch, the mode has to switch again.
    if (auto* model = qobject_cast<ReleaseSiteMappingModel*>(view_->model()))
        model->setVirtualRelease(virtualRelease_);
}

VirtualReleaseMappingPage::VirtualReleaseMappingPage(ReleaseSiteMappingModel* model)
    : ReleaseMappingPage(model, true, QStringLiteral("Select Virtual Release Group"),
                         QStringLiteral("Select one or more actual releases to form the virtual "
                                        "release"))
{
}

ActualReleaseMappingPage::ActualReleaseMappingPage(ReleaseSiteMappingModel* model)
    : ReleaseMappingPage(model, false, QStringLiteral("Select Actual Release Group"),
                         QStringLiteral("Select one actual release group"))
{
}

ReviewPage::ReviewPage(ReleaseSiteMappingModel* model) : model_(model), label_(new QLabel(this))
{
    setTitle(QStringLiteral("Review"));
    label_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

void ReviewPage::initializePage()
{
    // Button texts may carry a mnemonic mark: "&Finish" has to read "Finish" in the sentence.
    const QString finish = wizard()->buttonText(QWizard::FinishButton).remove(QLatin1Char('&'));
    const bool isVirtual = field(QString::fromLatin1(VirtualField)).toBool();
    // Counted on each entry, so changes made after going back show up. Three checked rows of a
    // virtual release read "a Virtual release made up of 3 release groups"; one row of an actual
    // release reads "an Actual release made up of 1 release group".
    int checked = 0;
    for (int row = 0; row < model_->rowCount(); ++row)
        if (model_->isChecked(row, 0))
            ++checked;
    label_->setText(
        QStringLiteral(
            "<p>You have selected %1 <strong>%2</strong> release made up of <strong>%3</strong> "
            "release %4.</p><p>Click %5 to accept the settings.</p><p><em>Note: You can change "
            "this later by selecting <strong>Define Release Groups</strong> from the Navigation "
            "Panel.<em></p>")
            .arg(isVirtual ? QStringLiteral("a") : QStringLiteral("an"),
                 isVirtual ? QStringLiteral("Virtual") : QStringLiteral("Actual"),
                 QString::number(checked),
                 checked == 1 ? QStringLiteral("group") : QStringLiteral("groups"), finish));
}
