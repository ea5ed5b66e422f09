#pragma once

#include <QString>

#include <initializer_list>
#include <string>

namespace zor {
class DbManager;
class DbModel;
class SqliteDb;
} // namespace zor

// The four stored tables of a tag-life correction: per cell (bin, detection
// site) its factor, its variance, the covariances of pairs of cells and the cells
// without enough data. The tables carry no dataset column; the read texts select
// one dataset through the bins and their releases.
//
// It takes the connection and the models when it is made: make one for each
// correction run, after the study database has opened.
class TagLifeCorrectionsController {
public:
    TagLifeCorrectionsController();

    // Empties the four tables and marks every tag-life dataset as without estimates, in one
    // transaction of its own: all of it, or, when its begin, a step or its commit fails (a
    // transaction already open, a locked file), nothing, the connection left outside any
    // transaction it began. 0, or the failure's error type with *error (when given) the
    // database's text.
    int clear(QString* error = nullptr);
    // The same inside the caller's open transaction, so that the tables are
    // emptied only when the caller commits (a correction that replaces them);
    // 0 or the first failed step's error type.
    int clearInTransaction();

    // One row each, inside the caller's transaction: 0, or the error type of the
    // failed insert, which is left out, so that the caller rolls back.
    int addEstimate(int binId, int siteId, double estimate);
    int addVariance(int binId, int siteId, double variance);
    int addCovariance(int bin1Id, int site1Id, int bin2Id, int site2Id, double covariance);
    int addNoData(int binId, int siteId);

    // SELECT texts of one dataset's rows, in the order the file returns them:
    // (bin, site, estimate), (bin, site, variance), (bin 1, site 1, bin 2, site 2,
    // covariance; a pair belongs to the dataset of its first bin), (bin, site).
    std::string estimatesSql(int datasetId) const;
    std::string variancesSql(int datasetId) const;
    std::string covariancesSql(int datasetId) const;
    std::string noDataSql(int datasetId) const;

private:
    bool isReady() const;
    int deleteRows();
    // Inserts one row of ints followed by any doubles, all bound as text.
    int insertRow(zor::DbModel* table, std::initializer_list<int> ids,
                  std::initializer_list<double> values);
    // " from <table> join bins on <table>.<binColumn> = bins.id join releases ...
    // where releases.dataset_id = d"
    std::string datasetJoinSql(const zor::DbModel* table, int binColumn, int datasetId) const;

    zor::SqliteDb* db_ = nullptr;
    zor::DbManager* manager_ = nullptr;
    zor::DbModel* bins_ = nullptr;
    zor::DbModel* releases_ = nullptr;
    zor::DbModel* estimates_ = nullptr;
    zor::DbModel* variances_ = nullptr;
    zor::DbModel* covariances_ = nullptr;
    zor::DbModel* noData_ = nullptr;
};
