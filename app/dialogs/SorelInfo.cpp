/*
 * Wraps a generated form in a dialog; the version text lives solely in the form's label, so
 * version() returns what the label shows at that moment.
 */
#include "app/dialogs/SorelInfo.h"

#include "ui_SorelInfo.h"

SorelInfo::SorelInfo(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui_(std::make_unique<Ui_SorelInfo>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    ui_->setupUi(this);
}

// Defined here because unique_ptr can delete Ui_SorelInfo only where that type is complete.
SorelInfo::~SorelInfo() = default;

void SorelInfo::setVersion(const QString& version)
{
    ui_->versionLabel_->setText(version);
}

QString SorelInfo::version() const
{
    return ui_->versionLabel_->text();
}
