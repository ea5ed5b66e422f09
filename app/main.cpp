#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZOR"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zor.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorel"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Sorel"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
