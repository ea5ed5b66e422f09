#include "framework/mainwindow/ZorMainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZOR"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zor.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorel"));

    // The window deletes itself when closed.
    auto* window = new zor::ZorMainWindow(nullptr, "Sorel");
    window->resize(1024, 768);
    window->show();
    return app.exec();
}
