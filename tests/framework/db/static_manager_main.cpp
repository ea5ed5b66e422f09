// A program whose database manager is a function-local static, as the application's is:
// it writes one row and returns, and the manager closes its connection at exit.
#include "framework/db/DbManager.h"
#include "framework/db/SqliteDb.h"
#include "tests/framework/db/test_models.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

class StaticStudy : public zor::DbManager {
public:
    static StaticStudy* instance()
    {
        static StaticStudy study;
        return &study;
    }

    void createModels() override { addModel(0, zor_test::makeItemsModel(sqliteDb())); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    StaticStudy* study = StaticStudy::instance();
    if (study->open(arguments.at(1).toStdString()) != 0)
        return 3;
    return study->sqliteDb()->exec("INSERT INTO items (name, amount) VALUES ('kept', 1)") == 0 ? 0
                                                                                               : 4;
}
