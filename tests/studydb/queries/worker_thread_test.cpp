/*
 * Calls the dataset and site controllers from a std::thread on data added by the test's own
 * thread, then checks the results there, including that the dataset the worker added can be read
 * back.
 */
#include "../support/StudyDbTest.h"

#include "studydb/queries/DatasetsController.h"
#include "studydb/queries/SitesController.h"

#include <thread>

namespace {

using WorkerThreadTest = StudyDbTest;

// Loaders and the data manager run the queries on threads of their own.
TEST_F(WorkerThreadTest, ControllersWorkOnAWorkerThread)
{
    const int dataset = addDataset(QStringLiteral("gui"));
    const int site = addSite(dataset, 1, QStringLiteral("s"));
    int added = -1;
    QMap<int, QString> names;
    QVector<int> sites;
    std::thread worker([&] {
        added = DatasetsController().addDataset(QStringLiteral("worker"), 1);
        names = DatasetsController().names();
        sites = SitesController().activeSiteIds(dataset);
    });
    // The join must precede the checks: the worker writes these captured locals without a lock.
    worker.join();
    EXPECT_GT(added, dataset);
    EXPECT_EQ(QStringLiteral("worker"), names.value(added));
    EXPECT_EQ(QVector<int>({site}), sites);
    EXPECT_EQ(QStringLiteral("worker"), DatasetsController().name(added));
}

} // namespace
