/*
 * Takes the program from launch to its event loop. The study database is opened first, because the
 * settings that decide on the dialog and its first choice are read after it. The outcome travels
 * as one int: a design number goes to the main window, while the negative outcomes end the program
 * before any window is built.
 */
#include "app/startup/StartUp.h"

#include "app/startup/DefaultStudyDesignDialog.h"
#include "app/window/RegisterKinds.h"
#include "app/window/SorelWindow.h"
#include "framework/mainwindow/Prompter.h"
#include "resources/SorelResources.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyStartup.h"

#include <QApplication>
#include <QBitmap>
#include <QPixmap>
#include <QSplashScreen>

namespace sorel {

namespace {

// The error box of a study database that cannot be created or opened, naming the path.
void showDatabaseError(const QString& text)
{
    QString message = text;
    // Without a database path in the settings there is no file to name, so the message names the
    // application data folder instead of using the text passed in.
    if (SorelSettings::instance()->dbPath(DbNameKey).isEmpty())
        message = QStringLiteral("Unable to create the study database folder \"%1\".")
                      .arg(zor::ZorSettings::appDataDir(QStringLiteral("Sorel")));
    zor::prompter().message(nullptr, QMessageBox::Critical, QStringLiteral("Sorel"),
                            message + QStringLiteral("\nThe program will end."), QMessageBox::Ok,
                            QMessageBox::Ok, Qt::PlainText);
}

} // namespace

int prepareStart()
{
    initImageResources();
    const QString error = openStudyDatabase();
    if (!error.isEmpty()) {
        showDatabaseError(error);
        return FailedStart;
    }
    const QString readOnly = readOnlyStudyNotice();
    // A read-only study is only a warning: the start goes on once the box is closed.
    if (!readOnly.isEmpty())
        zor::prompter().message(nullptr, QMessageBox::Warning, QStringLiteral("Sorel"), readOnly,
                                QMessageBox::Ok, QMessageBox::Ok, Qt::PlainText);
    SorelSettings* settings = SorelSettings::instance();
    // Serves twice: as the result when the dialog is switched off, and as its first choice when it
    // is shown.
    int design = settings->value(StudyTypeKey).toInt();
    if (!settings->value(ShowStudyDesignDialogKey).toBool())
        return design;

    DefaultStudyDesignDialog dialog(nullptr, nullptr, false);
    dialog.setDesign(design);
    dialog.setVersion(settings->stringValue(ProgramVersionKey));
    // Leaving here comes before the write below, so quitting keeps the stored choice about asking
    // again.
    if (zor::prompter().exec(&dialog) != QDialog::Accepted)
        return QuitStart;
    settings->setValue(ShowStudyDesignDialogKey, dialog.askEachTime());
    return dialog.selectedDesign();
}

int runSorel(QApplication& app)
{
    // Filled before the window is built, and before prepareStart, so this happens even when the
    // start then ends early.
    registerKinds();
    const int design = prepareStart();
    if (design == QuitStart)
        return 0;
    if (design == FailedStart)
        return 1;

    const QPixmap pixmap(QStringLiteral(":/images/splash_screen.png"));
    QSplashScreen splash(pixmap, Qt::WindowStaysOnTopHint);
    // An image without transparency has a null mask, and the splash then keeps its full rectangle.
    if (!pixmap.mask().isNull())
        splash.setMask(pixmap.mask());
    splash.showMessage(QStringLiteral("Initializing..."), Qt::AlignRight, Qt::white);
    splash.show();
    // The event loop is not running yet; without this call the splash might not be painted while
    // the window is being built.
    app.processEvents();

    // The window deletes itself when closed.
    auto* window = new SorelWindow(design);
    window->show();
    // Waits until the window is shown, then closes the splash.
    splash.finish(window);
    return app.exec();
}

} // namespace sorel
