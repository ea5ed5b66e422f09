/*
 * Creates the Qt application, gives it its identity before any start-up code runs, and returns
 * runSorel()'s result as the exit code.
 */
#include "app/startup/StartUp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZOR"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zor.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorel"));
    return sorel::runSorel(app);
}
