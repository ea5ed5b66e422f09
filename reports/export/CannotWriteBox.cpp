/*
 * Reports a file that cannot be written to the user through the shared prompter.
 */
#include "reports/export/CannotWriteBox.h"

#include "framework/mainwindow/Prompter.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

void showCannotWrite(QWidget* parent, const QString& file)
{
    // Plain text keeps markup characters in a file name from being read as formatting.
    zor::prompter().message(
        parent, QMessageBox::Critical, SorelSettings::instance()->stringValue(ProgramNameKey),
        QStringLiteral("Can't open \"") + file + QStringLiteral("\" for writing."), QMessageBox::Ok,
        QMessageBox::Ok, Qt::PlainText);
}

} // namespace sorel
