#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <gtest/gtest.h>

#include <string>

namespace zor {
class SqliteDb;
}

// Opens the process's study database on a new file in a temporary folder and
// registers the database settings on it, as start-up does. Rows are written
// with plain SQL so that the code under test is not used to set up its own
// inputs.
class StudyDbTest : public ::testing::Test {
protected:
    void SetUp() override;

    zor::SqliteDb* db() const;
    QString databasePath() const { return path_; }

    // Runs a statement; the test fails on an error.
    void exec(const std::string& sql);
    // Cell (0, 0) of a query.
    QVariant scalar(const std::string& sql);
    int rowCount(const std::string& table);
    // Runs an INSERT with the values bound in order and returns the new row id.
    int insert(const std::string& sql, const QVariantList& values);

    int addDataset(const QString& name);
    int addRelease(int datasetId, const QString& name);
    int addSite(int datasetId, int sequence, const QString& name, const QVariant& active = 1);
    // tagLifeDatasetId null: not mapped.
    int addBin(int releaseId, const QString& name, const QVariant& tagLifeDatasetId = QVariant());
    int addLot(int datasetId, const QString& name, const QVariant& tagLifeDatasetId = QVariant());
    int addTag(int datasetId, int binId, const QString& code, bool active = true);
    int addTagLifeDataset(const QString& name);

    // Makes every read of the table's column fail at the table's fourth row in id order, as a
    // read the database gives up on part way: the table becomes a view of its rows (kept in
    // "<table>_kept") whose value there cannot be computed ("integer overflow"). Reads that stop
    // before that row, or do not read the column, still succeed. restoreTable undoes it.
    void failReadsAtFourthRow(const std::string& table, const std::string& column);
    void restoreTable(const std::string& table);

private:
    QTemporaryDir dir_;
    QString path_;
};
